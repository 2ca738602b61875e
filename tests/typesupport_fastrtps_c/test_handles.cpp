// The handles, callbacks records, service records and getters of every
// package's C CDR library as they stand once the library is loaded, and
// the set of functions the package's library exports.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

#include "cdr_support.hpp"
#include "rosidl_typesupport_fastrtps_c/identifier.h"

namespace {

// Runs once per package name from cdr_test::packages(); the instantiation below names each test
// after its package.
class EveryPackage : public ::testing::TestWithParam<std::string>
{
};

TEST_P(EveryPackage, MessageHandlesCarryTheIdentifierAndTheirRecord)
{
  // These sets span every structure of the package, so a second insert of the same pointer means
  // two structures share a record or a callback.
  std::set<const void *> records;
  std::set<const void *> entry_points;
  // Maps each kind to the first namespace pointer seen for it, so later structures of that kind
  // are compared by address, not only by text.
  std::map<std::string, const char *> namespace_of_kind;
  for (const auto * e : cdr_test::structures_of(GetParam())) {
    SCOPED_TRACE(e->c_name);
    const rosidl_message_type_support_t * handle = cdr_test::message_handle(*e);
    ASSERT_NE(handle, nullptr);
    // A second lookup must return the same pointer, so the handle is one static object and not
    // built on each call.
    EXPECT_EQ(cdr_test::message_handle(*e), handle);  // the same on every call
    EXPECT_EQ(handle->typesupport_identifier, rosidl_typesupport_fastrtps_c__identifier);
    EXPECT_EQ(handle->func, &get_message_typesupport_handle_function);
    // Asking the shared lookup for this library's own identifier must return the handle itself,
    // while any other identifier, such as introspection, returns null.
    EXPECT_EQ(get_message_typesupport_handle(handle, "rosidl_typesupport_fastrtps_c"), handle);
    EXPECT_EQ(get_message_typesupport_handle_function(handle, "rosidl_typesupport_introspection_c"), nullptr);

    // The handle's data is this structure's callbacks record; the checks below read its names and
    // function pointers.
    const auto * cb = static_cast<const message_type_support_callbacks_t *>(handle->data);
    ASSERT_NE(cb, nullptr);
    EXPECT_TRUE(records.insert(cb).second);
    EXPECT_STREQ(cb->message_namespace_, (cdr_test::package_of(*e) + "::" + e->kind).c_str());
    EXPECT_STREQ(cb->message_name_, e->name);
    // one namespace text per kind, shared by the records
    auto known = namespace_of_kind.emplace(e->kind, cb->message_namespace_);
    // emplace keeps an existing entry, so for the second and later structures of a kind this fails
    // unless their namespace points at the very same characters as the first.
    EXPECT_EQ(known.first->second, cb->message_namespace_);
    // no two records share a callback
    for (const void * f : {reinterpret_cast<const void *>(cb->cdr_serialize),
        reinterpret_cast<const void *>(cb->cdr_deserialize),
        reinterpret_cast<const void *>(cb->get_serialized_size),
        reinterpret_cast<const void *>(cb->max_serialized_size)})
    {
      ASSERT_NE(f, nullptr);
      // Each of the four callbacks must be new across the whole package, so even two structures
      // with identical layouts need separate functions.
      EXPECT_TRUE(entry_points.insert(f).second);
    }
  }
}

TEST_P(EveryPackage, ServiceRecordsHoldTheRequestAndResponseHandles)
{
  // Services come from request structures named "<Service>_Request"; the response is matched by
  // name.
  const auto services = cdr_test::services_of(GetParam());
  std::set<const void *> records;
  for (const auto & s : services) {
    SCOPED_TRACE(s.kind + "/" + s.name);
    const rosidl_service_type_support_t * handle = cdr_test::service_handle(s);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(cdr_test::service_handle(s), handle);
    EXPECT_EQ(handle->typesupport_identifier, rosidl_typesupport_fastrtps_c__identifier);
    EXPECT_EQ(handle->func, &get_service_typesupport_handle_function);
    EXPECT_EQ(get_service_typesupport_handle(handle, "rosidl_typesupport_fastrtps_c"), handle);

    const auto * record = static_cast<const service_type_support_callbacks_t *>(handle->data);
    ASSERT_NE(record, nullptr);
    // As with messages, each service type must own its record.
    EXPECT_TRUE(records.insert(record).second);
    EXPECT_STREQ(record->service_namespace_, (s.package + "::" + s.kind).c_str());
    EXPECT_STREQ(record->service_name_, s.name.c_str());
    // The request and response members are compared by address with the message handles, not
    // merely by their names.
    EXPECT_EQ(record->request_members_, cdr_test::message_handle(*s.request));
    EXPECT_EQ(record->response_members_, cdr_test::message_handle(*s.response));
    // the namespace text is the one the message records of the kind carry
    EXPECT_EQ(record->service_namespace_,
      static_cast<const message_type_support_callbacks_t *>(
        cdr_test::message_handle(*s.request)->data)->message_namespace_);
  }
  // The exact count is known only for this package; the other packages are checked for shape
  // alone.
  if (GetParam() == "talvoren_protocol") {
    EXPECT_EQ(services.size(), 119u);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Packages, EveryPackage, ::testing::ValuesIn(cdr_test::packages()),
  [](const ::testing::TestParamInfo<std::string> & info) {return info.param;});

// Finds a talvoren_protocol service by kind and name through a linear search; returns null after
// recording a failure, so callers must check the result before using it.
const service_type_support_callbacks_t * service_record(const std::string & kind, const std::string & name)
{
  for (const auto & s : cdr_test::services_of("talvoren_protocol")) {
    if (s.kind == kind && s.name == name) {
      return static_cast<const service_type_support_callbacks_t *>(cdr_test::service_handle(s)->data);
    }
  }
  ADD_FAILURE() << "no service " << kind << "/" << name;
  return nullptr;
}

// ArmMapping and FixTrajectory are both a srv and an action: distinct
// records, namespaces and handles.
TEST(Handles, ServicesOfTheSameNameInSrvAndActionAreDistinct)
{
  const auto * srv = service_record("srv", "ArmMapping");
  const auto * action = service_record("action", "ArmMapping_SendGoal");
  ASSERT_TRUE(srv && action);
  EXPECT_STREQ(srv->service_namespace_, "talvoren_protocol::srv");
  EXPECT_STREQ(action->service_namespace_, "talvoren_protocol::action");
  EXPECT_EQ(srv->request_members_, cdr_test::message_handle("talvoren_protocol__srv__ArmMapping_Request"));
  EXPECT_EQ(action->request_members_,
    cdr_test::message_handle("talvoren_protocol__action__ArmMapping_SendGoal_Request"));
  // A srv and an action of the same base name must resolve to different request handles, even
  // though both are called ArmMapping.
  EXPECT_NE(srv->request_members_, action->request_members_);

  const auto * srv_goal = cdr_test::callbacks(cdr_test::structure("talvoren_protocol__srv__FixTrajectory_Request"));
  const auto * action_goal = cdr_test::callbacks(cdr_test::structure("talvoren_protocol__action__FixTrajectory_Goal"));
  EXPECT_STREQ(srv_goal->message_namespace_, "talvoren_protocol::srv");
  EXPECT_STREQ(action_goal->message_namespace_, "talvoren_protocol::action");
  // FixTrajectory's srv request and action goal are separate structures, each with its own writer.
  EXPECT_NE(srv_goal->cdr_serialize, action_goal->cdr_serialize);
}

// The names in the records are spelled as the definitions write them.
TEST(Handles, RecordNamesOfActionStructures)
{
  const auto * cb = cdr_test::callbacks(cdr_test::structure("talvoren_protocol__action__Planner_SendGoal_Request"));
  EXPECT_STREQ(cb->message_namespace_, "talvoren_protocol::action");
  // The name is the part after the kind, including the "_SendGoal_Request" suffix, with no package
  // or kind prefix.
  EXPECT_STREQ(cb->message_name_, "Planner_SendGoal_Request");
  const auto * record = service_record("action", "ArmTask_GetResult");
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->service_name_, "ArmTask_GetResult");
  EXPECT_STREQ(cdr_test::callbacks(cdr_test::structure("talvoren_protocol__msg__CleaningComponent"))->message_name_,
    "CleaningComponent");
}

// The library's defined dynamic symbols, read from its ELF file.
std::set<std::string> defined_dynamic_symbols(const std::string & path)
{
  std::set<std::string> names;
  const int fd = open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0) << path;
  struct stat st;
  fstat(fd, &st);
  // The descriptor can be closed right after mmap because the mapping stays valid until munmap.
  void * map = mmap(nullptr, st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  const auto * base = static_cast<const char *>(map);
  // The file is read as a 64-bit ELF image; section headers start at e_shoff.
  const auto * header = reinterpret_cast<const Elf64_Ehdr *>(base);
  const auto * sections = reinterpret_cast<const Elf64_Shdr *>(base + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM) {
      continue;
    }
    // sh_link of the dynamic symbol section gives the index of its string table, and st_name is an
    // offset into it.
    const char * strings = base + sections[sections[i].sh_link].sh_offset;
    const auto * symbols = reinterpret_cast<const Elf64_Sym *>(base + sections[i].sh_offset);
    const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
    // Entry 0 of a symbol table is the reserved null symbol, so the scan starts at 1.
    for (size_t k = 1; k < count; ++k) {
      // Only defined symbols with global or weak binding count as exports; imports have section
      // SHN_UNDEF.
      if (symbols[k].st_shndx != SHN_UNDEF && ELF64_ST_BIND(symbols[k].st_info) != STB_LOCAL) {
        names.insert(strings + symbols[k].st_name);
      }
    }
  }
  munmap(map, st.st_size);
  return names;
}

// Per structure its handle getter and two size functions, per service type
// its handle getter, and nothing else: 1,313 functions.
TEST(Exports, TheLibraryExportsExactlyTheGettersAndSizeFunctions)
{
  std::set<std::string> expected;
  for (const auto * e : cdr_test::structures_of("talvoren_protocol")) {
    expected.insert(std::string("rosidl_typesupport_fastrtps_c__get_message_type_support_handle__") + e->c_name);
    expected.insert(std::string("get_serialized_size_") + e->c_name);
    expected.insert(std::string("max_serialized_size_") + e->c_name);
  }
  for (const auto & s : cdr_test::services_of("talvoren_protocol")) {
    expected.insert("rosidl_typesupport_fastrtps_c__get_service_type_support_handle__talvoren_protocol__" +
      s.kind + "__" + s.name);
  }
  // With 119 services, 1,313 names means 398 structures: 3 × 398 + 119.
  EXPECT_EQ(expected.size(), 1313u);

  Dl_info info;
  // dladdr on one of the package's size functions gives the path of the file that defines it, so
  // the exports read below come from that very library.
  ASSERT_NE(dladdr(cdr_test::exported("get_serialized_size_talvoren_protocol__msg__Point2D"), &info), 0);
  const std::set<std::string> actual = defined_dynamic_symbols(info.dli_fname);
  std::vector<std::string> missing, extra;
  // set_difference needs sorted input, which std::set iteration provides; missing holds expected
  // names the file lacks, and extra holds exports nobody expects.
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  // gtest evaluates the streamed message only when the expectation fails, so front() is reached
  // only when the vector is non-empty.
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first " << missing.front();
  EXPECT_TRUE(extra.empty()) << extra.size() << " unexpected, first " << extra.front();
}

}  // namespace
