// Data objects and arrays: named values in insertion order, with user and
// default values, reference counts, and a JSON round trip through jansson for
// the files the host keeps (scene collections).
#include "Internal.hpp"

#include <obs-data.h>

#include <QByteArray>
#include <QFile>

#include <jansson.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::atomic<long> liveObjects{0};
std::atomic<long> liveArrays{0};

struct Value {
	std::string name;
	obs_data_type type = OBS_DATA_NULL;
	bool isDouble = false; // a number given as a double
	std::string text;
	long long integer = 0;
	double real = 0.0;
	bool flag = false;
	obs_data_t *object = nullptr;
	obs_data_array_t *array = nullptr;
};

using Values = std::vector<Value>;

} // namespace

struct obs_data {
	std::atomic<long> refs{1};
	Values values;
	Values defaults;
	std::string json; // the text last returned by obs_data_get_json*
};

struct obs_data_array {
	std::atomic<long> refs{1};
	std::vector<obs_data_t *> items; // each holds a reference
};

namespace {

void releaseValue(Value &value)
{
	obs_data_release(value.object);
	obs_data_array_release(value.array);
	value.object = nullptr;
	value.array = nullptr;
}

Value *find(Values &values, const char *name)
{
	if (!name)
		return nullptr;
	for (auto &value : values)
		if (value.name == name)
			return &value;
	return nullptr;
}

// The value that a read sees: the user value, else the default one.
Value *effective(obs_data_t *data, const char *name)
{
	if (!data)
		return nullptr;
	Value *value = find(data->values, name);
	return value ? value : find(data->defaults, name);
}

// Replaces or appends the value called name; the old one's references go.
void store(Values &values, const char *name, Value value)
{
	if (!name)
		return;
	value.name = name;
	if (Value *existing = find(values, name)) {
		releaseValue(*existing);
		*existing = std::move(value);
		return;
	}
	values.push_back(std::move(value));
}

Value stringValue(const char *text)
{
	Value value;
	value.type = OBS_DATA_STRING;
	value.text = text ? text : "";
	return value;
}

Value intValue(long long integer)
{
	Value value;
	value.type = OBS_DATA_NUMBER;
	value.integer = integer;
	value.real = double(integer);
	return value;
}

// The integer a real reads as: truncated toward zero, and on the host's x86-64
// builds the conversion gives the lowest long long for reals out of its range
// and for NaN.
long long truncated(double real)
{
	if (real >= -9223372036854775808.0 && real < 9223372036854775808.0)
		return (long long)real;
	return LLONG_MIN;
}

Value doubleValue(double real)
{
	Value value;
	value.type = OBS_DATA_NUMBER;
	value.isDouble = true;
	value.real = real;
	value.integer = truncated(real);
	return value;
}

Value boolValue(bool flag)
{
	Value value;
	value.type = OBS_DATA_BOOLEAN;
	value.flag = flag;
	return value;
}

Value objectValue(obs_data_t *object)
{
	Value value;
	value.type = OBS_DATA_OBJECT;
	obs_data_addref(object);
	value.object = object;
	return value;
}

Value arrayValue(obs_data_array_t *array)
{
	Value value;
	value.type = OBS_DATA_ARRAY;
	obs_data_array_addref(array);
	value.array = array;
	return value;
}

/* ---- JSON ----------------------------------------------------------------- */

// Read and written with jansson, as the host does: keys in their order, integers
// told from reals, duplicate keys rejected, elements of arrays that are not
// objects dropped, null kept as an object value that is null.

void addJsonMembers(obs_data_t *data, json_t *object);

void addJsonArray(obs_data_t *data, const char *key, json_t *jarray)
{
	obs_data_array_t *array = obs_data_array_create();
	size_t index;
	json_t *element;
	json_array_foreach(jarray, index, element)
	{
		if (!json_is_object(element))
			continue;
		obs_data_t *item = obs_data_create();
		addJsonMembers(item, element);
		obs_data_array_push_back(array, item);
		obs_data_release(item);
	}
	obs_data_set_array(data, key, array);
	obs_data_array_release(array);
}

void addJsonMember(obs_data_t *data, const char *key, json_t *json)
{
	if (json_is_object(json)) {
		obs_data_t *object = obs_data_create();
		addJsonMembers(object, json);
		obs_data_set_obj(data, key, object);
		obs_data_release(object);
	} else if (json_is_array(json)) {
		addJsonArray(data, key, json);
	} else if (json_is_string(json)) {
		obs_data_set_string(data, key, json_string_value(json));
	} else if (json_is_integer(json)) {
		obs_data_set_int(data, key, json_integer_value(json));
	} else if (json_is_real(json)) {
		obs_data_set_double(data, key, json_real_value(json));
	} else if (json_is_boolean(json)) {
		obs_data_set_bool(data, key, json_is_true(json));
	} else if (json_is_null(json)) {
		obs_data_set_obj(data, key, nullptr);
	}
}

// A document whose top level is an array has no members: it reads as an empty
// object, as in the host.
void addJsonMembers(obs_data_t *data, json_t *object)
{
	const char *key;
	json_t *member;
	json_object_foreach(object, key, member) addJsonMember(data, key, member);
}

json_t *toJson(obs_data_t *data);

json_t *arrayToJson(obs_data_array_t *array)
{
	json_t *jarray = json_array();
	for (obs_data_t *item : array->items)
		json_array_append_new(jarray, toJson(item));
	return jarray;
}

// A value jansson cannot hold (a string or key that is not UTF-8, a real that
// is not finite) leaves its key out, as in the host.
json_t *valueToJson(const Value &value)
{
	switch (value.type) {
	case OBS_DATA_STRING:
		return json_string(value.text.c_str());
	case OBS_DATA_NUMBER:
		return value.isDouble ? json_real(value.real) : json_integer(value.integer);
	case OBS_DATA_BOOLEAN:
		return json_boolean(value.flag);
	case OBS_DATA_OBJECT:
		return toJson(value.object);
	case OBS_DATA_ARRAY:
		return value.array ? arrayToJson(value.array) : json_array();
	default:
		return nullptr;
	}
}

// The user values only, as the host writes them.
json_t *toJson(obs_data_t *data)
{
	if (!data)
		return json_null();
	json_t *json = json_object();
	for (const Value &value : data->values)
		json_object_set_new(json, value.name.c_str(), valueToJson(value));
	return json;
}

std::string dumpJson(obs_data_t *data, int indent)
{
	json_t *root = toJson(data);
	size_t flags = JSON_PRESERVE_ORDER | (indent ? JSON_INDENT(indent) : JSON_COMPACT);
	char *text = json_dumps(root, flags);
	json_decref(root);
	std::string result = text ? text : "";
	free(text);
	return result;
}

bool writeJsonFile(obs_data_t *data, const char *file, int indent)
{
	if (!data || !file)
		return false;
	std::string text = dumpJson(data, indent);
	if (text.empty())
		return false;
	QFile out(QString::fromUtf8(file));
	if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
		return false;
	return out.write(text.data(), qint64(text.size())) == qint64(text.size());
}

QString withExtension(const char *file, const char *ext)
{
	QString path = QString::fromUtf8(file);
	if (*ext != '.')
		path += '.';
	return path + QString::fromUtf8(ext);
}

// Writes a temporary file, moves the old file to the backup name if one is
// given, and renames the temporary file over the old one.
bool writeJsonFileSafe(obs_data_t *data, const char *file, const char *temp_ext, const char *backup_ext, int indent)
{
	if (!data || !file || !temp_ext || !*temp_ext)
		return false;
	QString temporary = withExtension(file, temp_ext);
	if (!writeJsonFile(data, temporary.toUtf8().constData(), indent))
		return false;
	QString target = QString::fromUtf8(file);
	if (backup_ext && *backup_ext && QFile::exists(target)) {
		QString backup = withExtension(file, backup_ext);
		QFile::remove(backup);
		QFile::rename(target, backup);
	}
	QFile::remove(target);
	return QFile::rename(temporary, target);
}

const char *keepJson(obs_data_t *data, int indent)
{
	if (!data)
		return nullptr;
	data->json = dumpJson(data, indent);
	return data->json.c_str();
}

} // namespace

namespace standin::detail {

long liveDataObjects()
{
	return liveObjects;
}

long liveDataArrays()
{
	return liveArrays;
}

} // namespace standin::detail

/* ---- Objects -------------------------------------------------------------- */

obs_data_t *obs_data_create()
{
	liveObjects++;
	return new obs_data;
}

obs_data_t *obs_data_create_from_json(const char *json_string)
{
	json_error_t error;
	json_t *root = json_loads(json_string, JSON_REJECT_DUPLICATES, &error);
	if (!root) {
		blog(LOG_ERROR, "obs-data.c: [obs_data_create_from_json] Failed reading json string (%d): %s",
		     error.line, error.text);
		return nullptr;
	}
	obs_data_t *data = obs_data_create();
	addJsonMembers(data, root);
	json_decref(root);
	return data;
}

// The file's text without a UTF-8 byte order mark, as the host reads it.
obs_data_t *obs_data_create_from_json_file(const char *json_file)
{
	if (!json_file)
		return nullptr;
	QFile file(QString::fromUtf8(json_file));
	if (!file.open(QIODevice::ReadOnly))
		return nullptr;
	QByteArray text = file.readAll();
	if (text.startsWith("\xEF\xBB\xBF"))
		text.remove(0, 3);
	return obs_data_create_from_json(text.constData());
}

// A file that cannot be read is replaced by its backup, which is then read.
obs_data_t *obs_data_create_from_json_file_safe(const char *json_file, const char *backup_ext)
{
	obs_data_t *data = obs_data_create_from_json_file(json_file);
	if (data || !json_file || !backup_ext || !*backup_ext)
		return data;
	QString backup = withExtension(json_file, backup_ext);
	if (!QFile::exists(backup))
		return nullptr;
	blog(LOG_WARNING, "obs-data.c: [obs_data_create_from_json_file_safe] attempting backup file");
	QString target = QString::fromUtf8(json_file);
	QFile::remove(target);
	QFile::rename(backup, target);
	return obs_data_create_from_json_file(json_file);
}

void obs_data_addref(obs_data_t *data)
{
	if (data)
		data->refs++;
}

void obs_data_release(obs_data_t *data)
{
	if (!data || --data->refs > 0)
		return;
	for (auto &value : data->values)
		releaseValue(value);
	for (auto &value : data->defaults)
		releaseValue(value);
	liveObjects--;
	delete data;
}

const char *obs_data_get_json(obs_data_t *data)
{
	return keepJson(data, 0);
}

const char *obs_data_get_json_pretty(obs_data_t *data)
{
	return keepJson(data, 4);
}

bool obs_data_save_json_safe(obs_data_t *data, const char *file, const char *temp_ext, const char *backup_ext)
{
	return writeJsonFileSafe(data, file, temp_ext, backup_ext, 0);
}

bool obs_data_save_json_pretty_safe(obs_data_t *data, const char *file, const char *temp_ext, const char *backup_ext)
{
	return writeJsonFileSafe(data, file, temp_ext, backup_ext, 4);
}

void obs_data_erase(obs_data_t *data, const char *name)
{
	if (!data || !name)
		return;
	for (Values *values : {&data->values, &data->defaults}) {
		for (auto it = values->begin(); it != values->end(); ++it) {
			if (it->name == name) {
				releaseValue(*it);
				values->erase(it);
				break;
			}
		}
	}
}

bool obs_data_has_user_value(obs_data_t *data, const char *name)
{
	return data && find(data->values, name);
}

/* ---- Setters -------------------------------------------------------------- */

void obs_data_set_string(obs_data_t *data, const char *name, const char *val)
{
	if (data)
		store(data->values, name, stringValue(val));
}

void obs_data_set_int(obs_data_t *data, const char *name, long long val)
{
	if (data)
		store(data->values, name, intValue(val));
}

void obs_data_set_double(obs_data_t *data, const char *name, double val)
{
	if (data)
		store(data->values, name, doubleValue(val));
}

void obs_data_set_bool(obs_data_t *data, const char *name, bool val)
{
	if (data)
		store(data->values, name, boolValue(val));
}

void obs_data_set_obj(obs_data_t *data, const char *name, obs_data_t *obj)
{
	if (data)
		store(data->values, name, objectValue(obj));
}

void obs_data_set_array(obs_data_t *data, const char *name, obs_data_array_t *array)
{
	if (data)
		store(data->values, name, arrayValue(array));
}

void obs_data_set_default_int(obs_data_t *data, const char *name, long long val)
{
	if (data)
		store(data->defaults, name, intValue(val));
}

void obs_data_set_default_bool(obs_data_t *data, const char *name, bool val)
{
	if (data)
		store(data->defaults, name, boolValue(val));
}

/* ---- Getters: missing values read as "", 0, false and null --------------- */

namespace {

const char *readString(Value *value)
{
	return value && value->type == OBS_DATA_STRING ? value->text.c_str() : "";
}

long long readInt(Value *value)
{
	return value && value->type == OBS_DATA_NUMBER ? value->integer : 0;
}

double readDouble(Value *value)
{
	return value && value->type == OBS_DATA_NUMBER ? value->real : 0.0;
}

bool readBool(Value *value)
{
	return value && value->type == OBS_DATA_BOOLEAN && value->flag;
}

obs_data_t *readObject(Value *value)
{
	if (!value || value->type != OBS_DATA_OBJECT || !value->object)
		return nullptr;
	obs_data_addref(value->object);
	return value->object;
}

obs_data_array_t *readArray(Value *value)
{
	if (!value || value->type != OBS_DATA_ARRAY || !value->array)
		return nullptr;
	obs_data_array_addref(value->array);
	return value->array;
}

} // namespace

const char *obs_data_get_string(obs_data_t *data, const char *name)
{
	return readString(effective(data, name));
}

long long obs_data_get_int(obs_data_t *data, const char *name)
{
	return readInt(effective(data, name));
}

double obs_data_get_double(obs_data_t *data, const char *name)
{
	return readDouble(effective(data, name));
}

bool obs_data_get_bool(obs_data_t *data, const char *name)
{
	return readBool(effective(data, name));
}

obs_data_t *obs_data_get_obj(obs_data_t *data, const char *name)
{
	return readObject(effective(data, name));
}

obs_data_array_t *obs_data_get_array(obs_data_t *data, const char *name)
{
	return readArray(effective(data, name));
}

/* ---- Arrays --------------------------------------------------------------- */

obs_data_array_t *obs_data_array_create()
{
	liveArrays++;
	return new obs_data_array;
}

void obs_data_array_addref(obs_data_array_t *array)
{
	if (array)
		array->refs++;
}

void obs_data_array_release(obs_data_array_t *array)
{
	if (!array || --array->refs > 0)
		return;
	for (obs_data_t *item : array->items)
		obs_data_release(item);
	liveArrays--;
	delete array;
}

size_t obs_data_array_count(obs_data_array_t *array)
{
	return array ? array->items.size() : 0;
}

obs_data_t *obs_data_array_item(obs_data_array_t *array, size_t idx)
{
	if (!array || idx >= array->items.size())
		return nullptr;
	obs_data_addref(array->items[idx]);
	return array->items[idx];
}

size_t obs_data_array_push_back(obs_data_array_t *array, obs_data_t *obj)
{
	if (!array || !obj)
		return 0;
	obs_data_addref(obj);
	array->items.push_back(obj);
	return array->items.size() - 1;
}
