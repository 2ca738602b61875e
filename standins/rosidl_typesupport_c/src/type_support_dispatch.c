// The C type support dispatch: resolves a dispatch handle, whose data is a
// type support map, to the handle of one implementation by loading that
// implementation's library and calling the getter that the map names.
#include <dlfcn.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "rosidl_typesupport_c/identifier.h"
#include "rosidl_typesupport_c/message_type_support_dispatch.h"
#include "rosidl_typesupport_c/service_type_support_dispatch.h"
#include "rosidl_typesupport_c/type_support_map.h"

const char * rosidl_typesupport_c__typesupport_identifier = "rosidl_typesupport_c";

// Room for "lib<package>__<identifier>.so"; longer names are refused.
#define LIBRARY_NAME_CAPACITY 256

// Whether `part` may go into a library name: a non-empty identifier of
// letters, digits and underscores, so that the name can neither hold a path
// separator nor run past the buffer.
static bool is_name_part(const char * part)
{
  if (!part || !part[0]) {
    return false;
  }
  for (size_t i = 0; part[i]; ++i) {
    const char c = part[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok || i >= LIBRARY_NAME_CAPACITY) {
      return false;
    }
  }
  return true;
}

// The library of implementation `index` of the map: the one kept in its
// slot, or lib<package>__<identifier>.so loaded now and kept there.
static void * implementation_library(const type_support_map_t * map, size_t index)
{
  void * library = __atomic_load_n(&map->data[index], __ATOMIC_ACQUIRE);
  if (library) {
    return library;
  }
  const char * package = map->package_name;
  const char * identifier = map->typesupport_identifier[index];
  if (!is_name_part(package) || !is_name_part(identifier)) {
    return NULL;
  }
  char name[LIBRARY_NAME_CAPACITY];
  const int length = snprintf(name, sizeof(name), "lib%s__%s.so", package, identifier);
  if (length < 0 || (size_t)length >= sizeof(name)) {
    return NULL;
  }
  library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    return NULL;
  }
  void * expected = NULL;
  if (!__atomic_compare_exchange_n(
      &map->data[index], &expected, library, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
  {
    // Another call kept the library first (the same library, hence the same
    // handle): drop the reference this call took.
    dlclose(library);
    library = expected;
  }
  return library;
}

// The handle getter of the implementation `identifier` in the map, or null.
static void * implementation_getter(const type_support_map_t * map, const char * identifier)
{
  if (!map || !identifier || !map->typesupport_identifier || !map->symbol_name || !map->data) {
    return NULL;
  }
  for (size_t i = 0; i < map->size; ++i) {
    const char * candidate = map->typesupport_identifier[i];
    if (!candidate || strcmp(candidate, identifier) != 0) {
      continue;
    }
    const char * symbol = map->symbol_name[i];
    if (!symbol) {
      return NULL;
    }
    void * library = implementation_library(map, i);
    return library ? dlsym(library, symbol) : NULL;
  }
  return NULL;
}

const rosidl_message_type_support_t * rosidl_typesupport_c__get_message_typesupport_handle_function(
  const rosidl_message_type_support_t * handle, const char * identifier)
{
  typedef const rosidl_message_type_support_t * (* getter_t)(void);
  if (!handle || !identifier) {
    return NULL;
  }
  // asked for the dispatch itself: the handle is its own answer
  if (handle->typesupport_identifier && strcmp(handle->typesupport_identifier, identifier) == 0) {
    return handle;
  }
  void * getter = implementation_getter((const type_support_map_t *)handle->data, identifier);
  return getter ? ((getter_t)getter)() : NULL;
}

const rosidl_service_type_support_t * rosidl_typesupport_c__get_service_typesupport_handle_function(
  const rosidl_service_type_support_t * handle, const char * identifier)
{
  typedef const rosidl_service_type_support_t * (* getter_t)(void);
  if (!handle || !identifier) {
    return NULL;
  }
  if (handle->typesupport_identifier && strcmp(handle->typesupport_identifier, identifier) == 0) {
    return handle;
  }
  void * getter = implementation_getter((const type_support_map_t *)handle->data, identifier);
  return getter ? ((getter_t)getter)() : NULL;
}
