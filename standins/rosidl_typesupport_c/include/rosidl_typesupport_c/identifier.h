// Identifier of the C type support dispatch, stored into every dispatch
// handle by the interface packages' dispatch libraries.
#ifndef ROSIDL_TYPESUPPORT_C__IDENTIFIER_H_
#define ROSIDL_TYPESUPPORT_C__IDENTIFIER_H_

#ifdef __cplusplus
extern "C" {
#endif

extern const char * rosidl_typesupport_c__typesupport_identifier;

#ifdef __cplusplus
}
#endif

#endif  // ROSIDL_TYPESUPPORT_C__IDENTIFIER_H_
