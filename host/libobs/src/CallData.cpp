// Call data: named parameters on one byte stack, laid out so that the header's
// inline helpers (init, clear, free) work on it. Each entry is the name's size,
// the name with its terminator, the value's size and the value; a zero name size
// ends the list.
#include <obs.h>
#include <callback/calldata.h>

#include <cstring>

namespace {

size_t readSize(const uint8_t *at)
{
	size_t value;
	memcpy(&value, at, sizeof(value));
	return value;
}

void writeSize(uint8_t *at, size_t value)
{
	memcpy(at, &value, sizeof(value));
}

// Offset of the entry called name, or of the list's end when there is none.
size_t findEntry(const calldata_t *data, const char *name, bool *found)
{
	*found = false;
	if (!data->stack)
		return 0;
	size_t at = 0;
	while (at + sizeof(size_t) <= data->size) {
		size_t nameSize = readSize(data->stack + at);
		if (!nameSize)
			return at;
		const char *entryName = reinterpret_cast<const char *>(data->stack + at + sizeof(size_t));
		if (strcmp(entryName, name) == 0) {
			*found = true;
			return at;
		}
		size_t valueAt = at + sizeof(size_t) + nameSize;
		at = valueAt + sizeof(size_t) + readSize(data->stack + valueAt);
	}
	return at;
}

size_t entrySize(const calldata_t *data, size_t at)
{
	size_t nameSize = readSize(data->stack + at);
	size_t valueAt = at + sizeof(size_t) + nameSize;
	return sizeof(size_t) + nameSize + sizeof(size_t) + readSize(data->stack + valueAt);
}

const uint8_t *entryValue(const calldata_t *data, size_t at, size_t *size)
{
	size_t valueAt = at + sizeof(size_t) + readSize(data->stack + at);
	*size = readSize(data->stack + valueAt);
	return data->stack + valueAt + sizeof(size_t);
}

bool reserve(calldata_t *data, size_t needed)
{
	if (needed <= data->capacity)
		return true;
	if (data->fixed) {
		blog(LOG_ERROR, "calldata: fixed stack of %zu bytes is too small", data->capacity);
		return false;
	}
	size_t capacity = data->capacity ? data->capacity : 128;
	while (capacity < needed)
		capacity *= 2;
	data->stack = static_cast<uint8_t *>(brealloc(data->stack, capacity));
	data->capacity = capacity;
	return true;
}

} // namespace

bool calldata_get_data(const calldata_t *data, const char *name, void *out, size_t size)
{
	bool found = false;
	size_t at = findEntry(data, name, &found);
	if (!found)
		return false;
	size_t valueSize = 0;
	const uint8_t *value = entryValue(data, at, &valueSize);
	if (valueSize != size)
		return false;
	memcpy(out, value, size);
	return true;
}

bool calldata_get_string(const calldata_t *data, const char *name, const char **str)
{
	bool found = false;
	size_t at = findEntry(data, name, &found);
	if (!found)
		return false;
	size_t valueSize = 0;
	const uint8_t *value = entryValue(data, at, &valueSize);
	*str = valueSize ? reinterpret_cast<const char *>(value) : nullptr;
	return true;
}

void calldata_set_data(calldata_t *data, const char *name, const void *in, size_t new_size)
{
	if (!name || !*name)
		return;
	if (!data->stack) {
		if (!reserve(data, sizeof(size_t)))
			return;
		data->size = sizeof(size_t);
		writeSize(data->stack, 0);
	}

	bool found = false;
	size_t at = findEntry(data, name, &found);
	if (found) {
		size_t valueSize = 0;
		uint8_t *value = const_cast<uint8_t *>(entryValue(data, at, &valueSize));
		if (valueSize == new_size) {
			if (new_size)
				memcpy(value, in, new_size);
			return;
		}
		// Take the old entry out; the new one goes at the end.
		size_t removed = entrySize(data, at);
		memmove(data->stack + at, data->stack + at + removed, data->size - at - removed);
		data->size -= removed;
		at = data->size - sizeof(size_t);
	}

	size_t nameSize = strlen(name) + 1;
	size_t added = sizeof(size_t) + nameSize + sizeof(size_t) + new_size;
	if (!reserve(data, data->size + added))
		return;
	uint8_t *entry = data->stack + at;
	writeSize(entry, nameSize);
	memcpy(entry + sizeof(size_t), name, nameSize);
	writeSize(entry + sizeof(size_t) + nameSize, new_size);
	if (new_size)
		memcpy(entry + 2 * sizeof(size_t) + nameSize, in, new_size);
	writeSize(entry + added, 0);
	data->size += added;
}
