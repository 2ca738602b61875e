#!/usr/bin/env bash
# What libtalvoren_protocol__rosidl_typesupport_fastrtps_cpp.so exports,
# counted from its dynamic symbol table: per structure cdr_serialize,
# cdr_deserialize, get_serialized_size and max_serialized_size_<Type>
# (398 each), the 517 C-linkage and the 517 template handle getters, and
# nothing else.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../test_support/exported_symbols.sh" "$1"
ns='^talvoren_protocol::(msg|srv|action)::typesupport_fastrtps_cpp::'
check "serializers" 398 "$(count "${ns}cdr_serialize\(talvoren_protocol::\w+::\w+_<std::allocator<void> > const&, eprosima::fastcdr::Cdr&\)$")"
check "deserializers" 398 "$(count "${ns}cdr_deserialize\(eprosima::fastcdr::Cdr&, talvoren_protocol::\w+::\w+_<std::allocator<void> >&\)$")"
check "size functions" 398 "$(count "${ns}get_serialized_size\(talvoren_protocol::\w+::\w+_<std::allocator<void> > const&, unsigned long\)$")"
check "maximum size functions" 398 "$(count "${ns}max_serialized_size_\w+\(bool&, bool&, unsigned long\)$")"
check "C-linkage message getters" 398 "$(count '^rosidl_typesupport_fastrtps_cpp__get_message_type_support_handle__talvoren_protocol__')"
check "C-linkage service getters" 119 "$(count '^rosidl_typesupport_fastrtps_cpp__get_service_type_support_handle__talvoren_protocol__')"
check "template message getters" 398 "$(count '^rosidl_message_type_support_t const\* rosidl_typesupport_fastrtps_cpp::get_message_type_support_handle<talvoren_protocol::')"
check "template service getters" 119 "$(count '^rosidl_service_type_support_t const\* rosidl_typesupport_fastrtps_cpp::get_service_type_support_handle<talvoren_protocol::')"
check "exported symbols in all" 2626 "$(grep -c . <<<"$symbols")"
exit $status
