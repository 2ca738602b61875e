/*
 * Helpers for the CDR suites. One X-macro reaches the eleven packages' registries, and dlsym finds
 * handles and size functions under their generated names. Other helpers create and fill messages,
 * write them to zero-filled buffers, read bytes back from a private copy, and corrupt bytes at
 * random. A missing symbol is recorded as a test failure; a missing structure or a failed create
 * aborts the process.
 */
#include "cdr_support.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

// The one list of packages: each X expands once per package, so the declarations, the registry map
// and the package names stay in step.
#define TALVOREN_REGISTRIES(X) \
  X(talvoren_protocol) X(builtin_interfaces) X(unique_identifier_msgs) X(std_msgs) X(geometry_msgs) \
  X(sensor_msgs) X(nav_msgs) X(trajectory_msgs) X(control_msgs) X(diagnostic_msgs) X(action_msgs)

extern "C" {
// Token pasting forms each package's names, e.g. std_msgs__test_registry and
// std_msgs__test_registry_size.
#define DECLARE_REGISTRY(pkg) \
  extern const test_structure_entry pkg ## __test_registry[]; \
  extern const size_t pkg ## __test_registry_size;
TALVOREN_REGISTRIES(DECLARE_REGISTRY)
#undef DECLARE_REGISTRY
}

namespace cdr_test {

namespace {

struct Registry
{
  const test_structure_entry * entries;
  size_t size;
};

const std::map<std::string, Registry> & registries()
{
  // A function-local static is built on first call, so it is ready whenever a test uses it,
  // whatever the static initialization order.
  static const std::map<std::string, Registry> all = {
#define REGISTRY_ENTRY(pkg) {#pkg, {pkg ## __test_registry, pkg ## __test_registry_size}},
    TALVOREN_REGISTRIES(REGISTRY_ENTRY)
#undef REGISTRY_ENTRY
  };
  return all;
}

template<class T>
T required(const std::string & name)
{
  // A missing symbol records a non-fatal failure and still returns null cast to T.
  void * p = exported(name);
  EXPECT_NE(p, nullptr) << name << " is not exported";
  return reinterpret_cast<T>(p);
}

}  // namespace

const std::vector<std::string> & packages()
{
  static const std::vector<std::string> names = {
#define PACKAGE_NAME(pkg) #pkg,
    TALVOREN_REGISTRIES(PACKAGE_NAME)
#undef PACKAGE_NAME
  };
  return names;
}

std::vector<const test_structure_entry *> structures_of(const std::string & package)
{
  std::vector<const test_structure_entry *> out;
  // at throws std::out_of_range for a package not in the list.
  const Registry & r = registries().at(package);
  for (size_t i = 0; i < r.size; ++i) {
    out.push_back(&r.entries[i]);
  }
  return out;
}

std::vector<const test_structure_entry *> all_structures()
{
  std::vector<const test_structure_entry *> out;
  for (const auto & package : packages()) {
    for (const auto * e : structures_of(package)) {
      out.push_back(e);
    }
  }
  return out;
}

const test_structure_entry & structure(const std::string & c_name)
{
  for (const auto * e : all_structures()) {
    if (c_name == e->c_name) {
      return *e;
    }
  }
  ADD_FAILURE() << "no structure " << c_name;
  // abort, because a reference must be returned and none exists; ADD_FAILURE alone would not stop
  // the test.
  std::abort();
}

std::string package_of(const test_structure_entry & entry)
{
  const std::string c_name = entry.c_name;
  // The package is the part of c_name before the first double underscore, e.g.
  // talvoren_protocol__msg__Point2D gives talvoren_protocol.
  return c_name.substr(0, c_name.find("__"));
}

void * exported(const std::string & name)
{
  return dlsym(RTLD_DEFAULT, name.c_str());
}

const rosidl_message_type_support_t * message_handle(const std::string & c_name)
{
  using Getter = const rosidl_message_type_support_t * (*)();
  Getter getter = required<Getter>(
    "rosidl_typesupport_fastrtps_c__get_message_type_support_handle__" + c_name);
  return getter ? getter() : nullptr;
}

const rosidl_message_type_support_t * message_handle(const test_structure_entry & entry)
{
  return message_handle(std::string(entry.c_name));
}

const message_type_support_callbacks_t * callbacks(const test_structure_entry & entry)
{
  const rosidl_message_type_support_t * handle = message_handle(entry);
  return handle ? static_cast<const message_type_support_callbacks_t *>(handle->data) : nullptr;
}

SizeFunction size_function(const test_structure_entry & entry)
{
  // The symbol is the prefix plus c_name, e.g. get_serialized_size_std_msgs__msg__Header.
  return required<SizeFunction>(std::string("get_serialized_size_") + entry.c_name);
}

MaxSizeFunction max_size_function(const test_structure_entry & entry)
{
  return required<MaxSizeFunction>(std::string("max_serialized_size_") + entry.c_name);
}

std::vector<ServiceType> services_of(const std::string & package)
{
  std::vector<ServiceType> out;
  const std::string request_suffix = "_Request";
  // The <= check also skips a name that is only _Request, which would leave an empty service name.
  for (const auto * e : structures_of(package)) {
    const std::string name = e->name;
    if (name.size() <= request_suffix.size() ||
      name.compare(name.size() - request_suffix.size(), request_suffix.size(), request_suffix) != 0)
    {
      continue;
    }
    ServiceType s;
    s.package = package;
    s.kind = e->kind;
    s.name = name.substr(0, name.size() - request_suffix.size());
    s.request = e;
    // Each request must have a matching _Response structure, or structure() aborts.
    s.response = &structure(package + "__" + s.kind + "__" + s.name + "_Response");
    out.push_back(s);
  }
  return out;
}

const rosidl_service_type_support_t * service_handle(const ServiceType & service)
{
  using Getter = const rosidl_service_type_support_t * (*)();
  Getter getter = required<Getter>(
    "rosidl_typesupport_fastrtps_c__get_service_type_support_handle__" + service.package + "__" +
    service.kind + "__" + service.name);
  return getter ? getter() : nullptr;
}

// The message from create is owned here until the destructor hands it to destroy.
Message::Message(const test_structure_entry & entry)
: entry_(entry), msg_(entry.create())
{
  if (!msg_) {
    ADD_FAILURE() << entry.c_name << "__create failed";
    std::abort();
  }
}

Message::Message(const test_structure_entry & entry, uint32_t fill_seed)
: Message(entry)
{
  // A failed fill is reported, but the message is kept, so the test goes on with partly filled
  // content.
  if (!entry.fill(msg_, fill_seed)) {
    ADD_FAILURE() << "filling " << entry.c_name << " failed";
  }
}

Message::~Message()
{
  entry_.destroy(msg_);
}

Bytes serialize(
  const test_structure_entry & entry, const void * msg, size_t prefix,
  eprosima::fastcdr::Cdr::Endianness endianness)
{
  // A zero-filled buffer of the size that the size function reports (which
  // is never below the bytes written): the stream skips padding without
  // writing it, and the bytes returned are all defined.
  Bytes bytes(prefix + size_function(entry)(msg, prefix), 0);
  eprosima::fastcdr::FastBuffer buffer(bytes.data(), bytes.size());
  eprosima::fastcdr::Cdr cdr(buffer, endianness, eprosima::fastcdr::Cdr::DDS_CDR);
  // Writing prefix zero chars first shifts the message so its padding is computed at that offset,
  // matching the size function's second argument.
  for (size_t i = 0; i < prefix; ++i) {
    cdr.serialize('\0');
  }
  const message_type_support_callbacks_t * cb = callbacks(entry);
  EXPECT_TRUE(cb->cdr_serialize(msg, cdr)) << entry.c_name;
  // Trims to the bytes actually written, which may be fewer than the reported size.
  bytes.resize(cdr.getSerializedDataLength());
  return bytes;
}

Reader::Reader(const Bytes & bytes, eprosima::fastcdr::Cdr::Endianness endianness)
: data_(static_cast<char *>(std::malloc(bytes.empty() ? 1 : bytes.size()))),
  buffer_(data_, bytes.size()),
  cdr_(buffer_, endianness, eprosima::fastcdr::Cdr::DDS_CDR)
{
  if (!bytes.empty()) {
    std::memcpy(data_, bytes.data(), bytes.size());
  }
}

Reader::~Reader()
{
  std::free(data_);
}

// Reads back the prefix chars that serialize wrote, so deserialization starts where the message
// does.
void skip(eprosima::fastcdr::Cdr & cdr, size_t prefix)
{
  for (size_t i = 0; i < prefix; ++i) {
    char c;
    cdr.deserialize(c);
  }
}

void mutate(Bytes & bytes, std::mt19937 & random)
{
  // 1 to 4 edits, each at a random position in the bytes as earlier edits left them; a cut can
  // empty the buffer, which ends the loop.
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int k = 0; k < edits && !bytes.empty(); ++k) {
    const size_t at = random() % bytes.size();
    switch (random() % 4) {
      case 0:  // flip bits
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
        break;
      case 1:  // a large or all-ones word, as a forged count or length
        // Rewrites the 4-aligned word holding at, clipped at the end; e.g. at 6 in 7 bytes touches
        // bytes 4 to 6.
        for (size_t i = at & ~size_t{3}; i < std::min(bytes.size(), (at & ~size_t{3}) + 4); ++i) {
          bytes[i] = static_cast<char>(random() % 2 ? 0xFF : random());
        }
        break;
      case 2:  // cut the tail
        // Keeps the first at bytes; at 0 empties the buffer.
        bytes.resize(at);
        break;
      default:  // a random byte
        bytes[at] = static_cast<char>(random());
        break;
    }
  }
}

}  // namespace cdr_test
