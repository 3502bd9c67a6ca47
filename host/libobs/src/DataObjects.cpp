// Data objects and arrays: named values in insertion order, with user and
// default values, reference counts, and a JSON round trip for the files the host
// keeps (scene collections).
#include "Internal.hpp"

#include <obs-data.h>

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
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

Value doubleValue(double real)
{
	Value value;
	value.type = OBS_DATA_NUMBER;
	value.isDouble = true;
	value.real = real;
	value.integer = (long long)real;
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

void writeString(std::string &out, const std::string &text)
{
	out += '"';
	for (unsigned char c : text) {
		switch (c) {
		case '"':
			out += "\\\"";
			break;
		case '\\':
			out += "\\\\";
			break;
		case '\n':
			out += "\\n";
			break;
		case '\r':
			out += "\\r";
			break;
		case '\t':
			out += "\\t";
			break;
		default:
			if (c < 0x20) {
				char escaped[8];
				snprintf(escaped, sizeof(escaped), "\\u%04x", c);
				out += escaped;
			} else {
				out += char(c);
			}
		}
	}
	out += '"';
}

void writeNumber(std::string &out, const Value &value)
{
	if (!value.isDouble) {
		out += std::to_string(value.integer);
		return;
	}
	if (!std::isfinite(value.real)) {
		out += "0.0";
		return;
	}
	QByteArray text = QByteArray::number(value.real, 'g', 17);
	if (!text.contains('.') && !text.contains('e'))
		text += ".0";
	out += text.toStdString();
}

void writeObject(std::string &out, obs_data_t *data, int indent, int depth);

void newline(std::string &out, int indent, int depth)
{
	if (!indent)
		return;
	out += '\n';
	out.append(size_t(indent * depth), ' ');
}

void writeArray(std::string &out, obs_data_array_t *array, int indent, int depth)
{
	out += '[';
	bool first = true;
	for (obs_data_t *item : array->items) {
		if (!first)
			out += ',';
		first = false;
		newline(out, indent, depth + 1);
		writeObject(out, item, indent, depth + 1);
	}
	if (!first)
		newline(out, indent, depth);
	out += ']';
}

void writeObject(std::string &out, obs_data_t *data, int indent, int depth)
{
	out += '{';
	bool first = true;
	for (const Value &value : data->values) {
		if (value.type == OBS_DATA_NULL)
			continue;
		if (!first)
			out += ',';
		first = false;
		newline(out, indent, depth + 1);
		writeString(out, value.name);
		out += indent ? ": " : ":";
		switch (value.type) {
		case OBS_DATA_STRING:
			writeString(out, value.text);
			break;
		case OBS_DATA_NUMBER:
			writeNumber(out, value);
			break;
		case OBS_DATA_BOOLEAN:
			out += value.flag ? "true" : "false";
			break;
		case OBS_DATA_OBJECT:
			if (value.object)
				writeObject(out, value.object, indent, depth + 1);
			else
				out += "null";
			break;
		case OBS_DATA_ARRAY:
			if (value.array)
				writeArray(out, value.array, indent, depth + 1);
			else
				out += "null";
			break;
		default:
			break;
		}
	}
	if (!first)
		newline(out, indent, depth);
	out += '}';
}

// A JSON reader that keeps the order of keys and tells integers from doubles,
// as the host's own reader does.
class JsonReader {
public:
	explicit JsonReader(const char *text) : at(text) {}

	obs_data_t *document()
	{
		skipSpace();
		if (*at != '{')
			return nullptr;
		obs_data_t *data = object();
		skipSpace();
		if (data && *at) {
			obs_data_release(data);
			return nullptr;
		}
		return data;
	}

	std::string error() const { return failure; }

private:
	void skipSpace()
	{
		while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r')
			at++;
	}

	bool fail(const char *why)
	{
		if (failure.empty())
			failure = why;
		return false;
	}

	bool expect(char c)
	{
		skipSpace();
		if (*at != c)
			return fail("unexpected character");
		at++;
		return true;
	}

	static void appendUtf8(std::string &out, unsigned code)
	{
		if (code < 0x80) {
			out += char(code);
		} else if (code < 0x800) {
			out += char(0xC0 | (code >> 6));
			out += char(0x80 | (code & 0x3F));
		} else if (code < 0x10000) {
			out += char(0xE0 | (code >> 12));
			out += char(0x80 | ((code >> 6) & 0x3F));
			out += char(0x80 | (code & 0x3F));
		} else {
			out += char(0xF0 | (code >> 18));
			out += char(0x80 | ((code >> 12) & 0x3F));
			out += char(0x80 | ((code >> 6) & 0x3F));
			out += char(0x80 | (code & 0x3F));
		}
	}

	bool hex4(unsigned *code)
	{
		*code = 0;
		for (int i = 0; i < 4; i++) {
			char c = *at++;
			*code <<= 4;
			if (c >= '0' && c <= '9')
				*code |= unsigned(c - '0');
			else if (c >= 'a' && c <= 'f')
				*code |= unsigned(c - 'a' + 10);
			else if (c >= 'A' && c <= 'F')
				*code |= unsigned(c - 'A' + 10);
			else
				return fail("bad \\u escape");
		}
		return true;
	}

	bool string(std::string &out)
	{
		if (!expect('"'))
			return false;
		while (*at && *at != '"') {
			char c = *at++;
			if (c != '\\') {
				out += c;
				continue;
			}
			char escape = *at++;
			switch (escape) {
			case 'n':
				out += '\n';
				break;
			case 't':
				out += '\t';
				break;
			case 'r':
				out += '\r';
				break;
			case 'b':
				out += '\b';
				break;
			case 'f':
				out += '\f';
				break;
			case 'u': {
				unsigned code;
				if (!hex4(&code))
					return false;
				if (code >= 0xD800 && code < 0xDC00 && at[0] == '\\' && at[1] == 'u') {
					at += 2;
					unsigned low;
					if (!hex4(&low))
						return false;
					code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
				}
				appendUtf8(out, code);
				break;
			}
			case '"':
			case '\\':
			case '/':
				out += escape;
				break;
			default:
				return fail("bad escape");
			}
		}
		return expect('"');
	}

	bool number(Value &value)
	{
		const char *start = at;
		bool real = false;
		while (*at && strchr("+-0123456789.eE", *at)) {
			if (*at == '.' || *at == 'e' || *at == 'E')
				real = true;
			at++;
		}
		std::string text(start, at);
		if (text.empty() || text == "-")
			return fail("bad number");
		errno = 0;
		if (!real) {
			long long integer = strtoll(text.c_str(), nullptr, 10);
			if (errno != ERANGE) {
				value = intValue(integer);
				return true;
			}
		}
		value = doubleValue(strtod(text.c_str(), nullptr));
		return true;
	}

	bool literal(const char *word)
	{
		size_t length = strlen(word);
		if (strncmp(at, word, length) != 0)
			return fail("unknown literal");
		at += length;
		return true;
	}

	// One value; a null leaves value's type OBS_DATA_NULL.
	bool value(Value &value)
	{
		skipSpace();
		switch (*at) {
		case '"':
			value.type = OBS_DATA_STRING;
			return string(value.text);
		case '{':
			value.type = OBS_DATA_OBJECT;
			value.object = object();
			return value.object != nullptr;
		case '[':
			value.type = OBS_DATA_ARRAY;
			value.array = array();
			return value.array != nullptr;
		case 't':
			value = boolValue(true);
			return literal("true");
		case 'f':
			value = boolValue(false);
			return literal("false");
		case 'n':
			return literal("null");
		default:
			return number(value);
		}
	}

	obs_data_t *object()
	{
		if (!expect('{'))
			return nullptr;
		obs_data_t *data = obs_data_create();
		skipSpace();
		if (*at == '}') {
			at++;
			return data;
		}
		do {
			std::string name;
			Value item;
			bool ok = string(name) && expect(':') && value(item);
			if (!ok) {
				releaseValue(item);
				obs_data_release(data);
				return nullptr;
			}
			if (item.type != OBS_DATA_NULL)
				store(data->values, name.c_str(), std::move(item));
			skipSpace();
		} while (*at == ',' && ++at);
		if (!expect('}')) {
			obs_data_release(data);
			return nullptr;
		}
		return data;
	}

	// Arrays of objects; other elements are dropped, as the host drops them.
	obs_data_array_t *array()
	{
		if (!expect('['))
			return nullptr;
		obs_data_array_t *list = obs_data_array_create();
		skipSpace();
		if (*at == ']') {
			at++;
			return list;
		}
		do {
			Value item;
			if (!value(item)) {
				releaseValue(item);
				obs_data_array_release(list);
				return nullptr;
			}
			if (item.type == OBS_DATA_OBJECT)
				obs_data_array_push_back(list, item.object);
			releaseValue(item);
			skipSpace();
		} while (*at == ',' && ++at);
		if (!expect(']')) {
			obs_data_array_release(list);
			return nullptr;
		}
		return list;
	}

	const char *at;
	std::string failure;
};

bool writeJsonFile(obs_data_t *data, const char *file, int indent)
{
	if (!data || !file)
		return false;
	std::string text;
	writeObject(text, data, indent, 0);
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
	data->json.clear();
	writeObject(data->json, data, indent, 0);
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
	if (!json_string)
		return nullptr;
	JsonReader reader(json_string);
	obs_data_t *data = reader.document();
	if (!data)
		blog(LOG_ERROR, "obs-data.c: [obs_data_create_from_json] Failed reading json string (%s)",
		     reader.error().empty() ? "not one object" : reader.error().c_str());
	return data;
}

obs_data_t *obs_data_create_from_json_file(const char *json_file)
{
	if (!json_file)
		return nullptr;
	QFile file(QString::fromUtf8(json_file));
	if (!file.open(QIODevice::ReadOnly))
		return nullptr;
	QByteArray text = file.readAll();
	return obs_data_create_from_json(text.constData());
}

obs_data_t *obs_data_create_from_json_file_safe(const char *json_file, const char *backup_ext)
{
	obs_data_t *data = obs_data_create_from_json_file(json_file);
	if (data || !json_file || !backup_ext || !*backup_ext)
		return data;
	QString backup = withExtension(json_file, backup_ext);
	data = obs_data_create_from_json_file(backup.toUtf8().constData());
	if (data)
		blog(LOG_WARNING, "obs-data.c: [obs_data_create_from_json_file_safe] using backup file '%s'",
		     backup.toUtf8().constData());
	return data;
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

const char *obs_data_get_last_json(obs_data_t *data)
{
	return data ? data->json.c_str() : nullptr;
}

bool obs_data_save_json(obs_data_t *data, const char *file)
{
	return writeJsonFile(data, file, 0);
}

bool obs_data_save_json_safe(obs_data_t *data, const char *file, const char *temp_ext, const char *backup_ext)
{
	return writeJsonFileSafe(data, file, temp_ext, backup_ext, 0);
}

bool obs_data_save_json_pretty_safe(obs_data_t *data, const char *file, const char *temp_ext, const char *backup_ext)
{
	return writeJsonFileSafe(data, file, temp_ext, backup_ext, 4);
}

void obs_data_apply(obs_data_t *target, obs_data_t *apply_data)
{
	if (!target || !apply_data || target == apply_data)
		return;
	for (const Value &value : apply_data->values) {
		Value copy = value;
		obs_data_addref(copy.object);
		obs_data_array_addref(copy.array);
		store(target->values, value.name.c_str(), std::move(copy));
	}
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

void obs_data_clear(obs_data_t *data)
{
	if (!data)
		return;
	for (auto &value : data->values)
		releaseValue(value);
	data->values.clear();
}

bool obs_data_has_user_value(obs_data_t *data, const char *name)
{
	return data && find(data->values, name);
}

bool obs_data_has_default_value(obs_data_t *data, const char *name)
{
	return data && find(data->defaults, name);
}

void obs_data_unset_user_value(obs_data_t *data, const char *name)
{
	if (!data || !name)
		return;
	for (auto it = data->values.begin(); it != data->values.end(); ++it) {
		if (it->name == name) {
			releaseValue(*it);
			data->values.erase(it);
			return;
		}
	}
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

void obs_data_set_default_string(obs_data_t *data, const char *name, const char *val)
{
	if (data)
		store(data->defaults, name, stringValue(val));
}

void obs_data_set_default_int(obs_data_t *data, const char *name, long long val)
{
	if (data)
		store(data->defaults, name, intValue(val));
}

void obs_data_set_default_double(obs_data_t *data, const char *name, double val)
{
	if (data)
		store(data->defaults, name, doubleValue(val));
}

void obs_data_set_default_bool(obs_data_t *data, const char *name, bool val)
{
	if (data)
		store(data->defaults, name, boolValue(val));
}

void obs_data_set_default_obj(obs_data_t *data, const char *name, obs_data_t *obj)
{
	if (data)
		store(data->defaults, name, objectValue(obj));
}

void obs_data_set_default_array(obs_data_t *data, const char *name, obs_data_array_t *arr)
{
	if (data)
		store(data->defaults, name, arrayValue(arr));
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

Value *defaultOf(obs_data_t *data, const char *name)
{
	return data ? find(data->defaults, name) : nullptr;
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

const char *obs_data_get_default_string(obs_data_t *data, const char *name)
{
	return readString(defaultOf(data, name));
}

long long obs_data_get_default_int(obs_data_t *data, const char *name)
{
	return readInt(defaultOf(data, name));
}

double obs_data_get_default_double(obs_data_t *data, const char *name)
{
	return readDouble(defaultOf(data, name));
}

bool obs_data_get_default_bool(obs_data_t *data, const char *name)
{
	return readBool(defaultOf(data, name));
}

obs_data_t *obs_data_get_default_obj(obs_data_t *data, const char *name)
{
	return readObject(defaultOf(data, name));
}

obs_data_array_t *obs_data_get_default_array(obs_data_t *data, const char *name)
{
	return readArray(defaultOf(data, name));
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

void obs_data_array_insert(obs_data_array_t *array, size_t idx, obs_data_t *obj)
{
	if (!array || !obj || idx > array->items.size())
		return;
	obs_data_addref(obj);
	array->items.insert(array->items.begin() + long(idx), obj);
}

void obs_data_array_push_back_array(obs_data_array_t *array, obs_data_array_t *array2)
{
	if (!array || !array2)
		return;
	std::vector<obs_data_t *> added = array2->items;
	for (obs_data_t *item : added)
		obs_data_array_push_back(array, item);
}

void obs_data_array_erase(obs_data_array_t *array, size_t idx)
{
	if (!array || idx >= array->items.size())
		return;
	obs_data_release(array->items[idx]);
	array->items.erase(array->items.begin() + long(idx));
}

void obs_data_array_enum(obs_data_array_t *array, void (*cb)(obs_data_t *data, void *param), void *param)
{
	if (!array || !cb)
		return;
	for (obs_data_t *item : array->items)
		cb(item, param);
}
