// Names that the generated code cannot take: the keywords of C, C++ and
// Python, the macros the headers of the generated translation units define,
// the names the generated C++ classes give their own members, the Python
// modules a package cannot be named after, and the names a package's C++
// namespace cannot take. The lists are data held here; a test collects them
// anew from the toolchain (the preprocessor's macros of every family's
// translation units, Python's keyword module, the compiler's verdict on a
// namespace of each name declared in the C++ families' units) and checks
// that each name is refused.
#pragma once

#include <string>

namespace codegen {

// Why a member (field) name cannot be used, or "" when it can: "is a
// keyword of C, C++ and Python", "is a macro of the headers the generated
// code includes".
std::string reserved_member_name(const std::string& name);

// Why a type name that an interface file generates (its message, a
// structure, a service type or the action type) cannot be used, or "".
// `role` says what the name is: "message", "structure", "service type" or
// "action type"; a service type holds `Request` and `Response`, an action
// type `Goal`, `Result`, `Feedback` and `Impl`, so none of them may be named
// so itself.
std::string reserved_type_name(const std::string& name, const std::string& role);

// Why a package name cannot be used, or "": besides the member names'
// reasons, a Python module it could not be imported beside, or a name its
// C++ namespace cannot take.
std::string reserved_package_name(const std::string& name);

}  // namespace codegen
