// The implementation identifier of the C CDR type support. Every handle of a
// C CDR library carries this pointer (not a copy of the text), so callers
// may compare identifiers by address or by text.
#ifndef ROSIDL_TYPESUPPORT_FASTRTPS_C__IDENTIFIER_H_
#define ROSIDL_TYPESUPPORT_FASTRTPS_C__IDENTIFIER_H_

#ifdef __cplusplus
extern "C" {
#endif

// "rosidl_typesupport_fastrtps_c"
extern const char * rosidl_typesupport_fastrtps_c__identifier;

#ifdef __cplusplus
}
#endif

#endif  // ROSIDL_TYPESUPPORT_FASTRTPS_C__IDENTIFIER_H_
