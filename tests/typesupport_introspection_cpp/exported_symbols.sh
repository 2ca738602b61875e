#!/usr/bin/env bash
# What libtalvoren_protocol__rosidl_typesupport_introspection_cpp.so exports,
# counted from its dynamic symbol table: the 790 vector accessors, the 398
# init and 398 fini entries, the 517 C-linkage and the 517 template handle
# getters, and nothing else.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../test_support/exported_symbols.sh" "$1"
ns='^talvoren_protocol::(msg|srv|action)::rosidl_typesupport_introspection_cpp::'
check "vector accessors" 790 "$(count "${ns}(size|get_const|get|fetch|assign|resize)_function__\w+\(")"
check "init entries" 398 "$(count "${ns}\w+_init_function\(void\*, rosidl_runtime_cpp::MessageInitialization\)$")"
check "fini entries" 398 "$(count "${ns}\w+_fini_function\(void\*\)$")"
check "C-linkage message getters" 398 "$(count '^rosidl_typesupport_introspection_cpp__get_message_type_support_handle__talvoren_protocol__')"
check "C-linkage service getters" 119 "$(count '^rosidl_typesupport_introspection_cpp__get_service_type_support_handle__talvoren_protocol__')"
check "template message getters" 398 "$(count '^rosidl_message_type_support_t const\* rosidl_typesupport_introspection_cpp::get_message_type_support_handle<talvoren_protocol::')"
check "template service getters" 119 "$(count '^rosidl_service_type_support_t const\* rosidl_typesupport_introspection_cpp::get_service_type_support_handle<talvoren_protocol::')"
check "exported symbols in all" 2620 "$(grep -c . <<<"$symbols")"
exit $status
