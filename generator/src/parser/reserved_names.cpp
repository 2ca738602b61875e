#include "parser/reserved_names.hpp"

#include <unordered_set>
#include <vector>

namespace codegen {
namespace {

using NameSet = std::unordered_set<std::string>;

// The keywords of each language that a member, an interface or a package
// could be named by, since every name is written as it stands into C
// structures, C++ classes and namespaces, and Python classes and packages.
// C's list holds the C23 keywords and GNU C's `asm` and `typeof` too (the
// libraries are compiled as GNU C, and C++ readers include the C headers).
struct KeywordList {
  const char* language;
  NameSet words;
};

const std::vector<KeywordList>& keyword_table() {
  static const std::vector<KeywordList> table = {
      {"C",
       {"alignas", "alignof", "asm", "auto", "bool", "break", "case", "char", "const", "constexpr",
        "continue", "default", "do", "double", "else", "enum", "extern", "false", "float", "for",
        "goto", "if", "inline", "int", "long", "nullptr", "register", "restrict", "return",
        "short", "signed", "sizeof", "static", "static_assert", "struct", "switch",
        "thread_local", "true", "typedef", "typeof", "typeof_unqual", "union", "unsigned", "void",
        "volatile", "while"}},
      {"C++",
       {"alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
        "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "co_await",
        "co_return", "co_yield", "compl", "concept", "const", "const_cast", "consteval",
        "constexpr", "constinit", "continue", "decltype", "default", "delete", "do", "double",
        "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
        "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
        "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private",
        "protected", "public", "register", "reinterpret_cast", "requires", "return", "short",
        "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch",
        "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid",
        "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t",
        "while", "xor", "xor_eq"}},
      // Python's soft keywords (match, case, type, _) stay names: an
      // attribute or class may take them.
      {"Python",
       {"False", "None", "True", "and", "as", "assert", "async", "await", "break", "class",
        "continue", "def", "del", "elif", "else", "except", "finally", "for", "from", "global",
        "if", "import", "in", "is", "lambda", "nonlocal", "not", "or", "pass", "raise",
        "return", "try", "while", "with", "yield"}},
  };
  return table;
}

// The languages that reserve `name` ("C, C++ and Python"), or "" when none does.
std::string languages_reserving(const std::string& name) {
  std::vector<std::string> languages;
  for (const auto& list : keyword_table())
    if (list.words.count(name)) languages.push_back(list.language);
  std::string out;
  for (std::size_t i = 0; i < languages.size(); ++i)
    out += (i == 0 ? "" : i + 1 == languages.size() ? " and " : ", ") + languages[i];
  return out;
}

// The macros with the shape of a member or package name (a lowercase start)
// that the translation units of the generated code see, in any family: the
// C and C++ standard and POSIX headers, Fast-CDR's, rosidl's, Python.h and
// the headers these include, compiled as the build compiles them (GNU C11,
// GNU C++17, release). A member name is written as it stands into every
// family's code (`msg->name`, `ros_message.name`, `offsetof(T, name)`, a
// constructor's `name(_init)`), so an object-like macro breaks it
// everywhere and a function-like one wherever a parenthesis follows; every
// one of them is refused, which is simpler to state and to check than
// which use breaks which. A package name is a C++ namespace.
const NameSet& lowercase_macros() {
  static const NameSet names = {
      "alloca", "assert", "assert_perror", "be16toh", "be32toh", "be64toh", "bool", "errno",
      "false", "fpclassify", "fread_unlocked", "fwrite_unlocked", "htobe16", "htobe32", "htobe64",
      "htole16", "htole32", "htole64", "isalnum", "isalnum_l", "isalpha", "isalpha_l", "isascii",
      "isascii_l", "isblank", "isblank_l", "iscanonical", "iscntrl", "iscntrl_l", "isdigit",
      "isdigit_l", "iseqsig", "isfinite", "isgraph", "isgraph_l", "isgreater", "isgreaterequal",
      "isinf", "isless", "islessequal", "islessgreater", "islower", "islower_l", "isnan",
      "isnormal", "isprint", "isprint_l", "ispunct", "ispunct_l", "issignaling", "isspace",
      "isspace_l", "issubnormal", "isunordered", "isupper", "isupper_l", "isxdigit", "isxdigit_l",
      "iszero", "le16toh", "le32toh", "le64toh", "linux", "math_errhandling", "offsetof",
      "pthread_cleanup_pop", "pthread_cleanup_pop_restore_np", "pthread_cleanup_push",
      "pthread_cleanup_push_defer_np", "sched_priority", "signbit", "st_atime", "st_ctime",
      "st_mtime", "static_assert", "stderr", "stdin", "stdout", "strdupa", "strndupa", "timeradd",
      "timerclear", "timercmp", "timerisset", "timersub", "toascii", "toascii_l", "tolower",
      "tolower_l", "toupper", "toupper_l", "true", "unix", "va_arg", "va_copy", "va_end",
      "va_start",
  };
  return names;
}

// The macros with the shape of an interface name (an uppercase start) that
// the C++ translation units of the generated code see: the C++ classes and
// the C++ support write message, structure, service and action type names
// as they stand. (The C families write them only inside longer
// identifiers and string literals.)
const NameSet& uppercase_macros() {
  static const NameSet names = {
      "ADJ_ESTERROR", "ADJ_FREQUENCY", "ADJ_MAXERROR", "ADJ_MICRO", "ADJ_NANO", "ADJ_OFFSET",
      "ADJ_OFFSET_SINGLESHOT", "ADJ_OFFSET_SS_READ", "ADJ_SETOFFSET", "ADJ_STATUS", "ADJ_TAI",
      "ADJ_TICK", "ADJ_TIMECONST", "ATOMIC_BOOL_LOCK_FREE", "ATOMIC_CHAR16_T_LOCK_FREE",
      "ATOMIC_CHAR32_T_LOCK_FREE", "ATOMIC_CHAR_LOCK_FREE", "ATOMIC_FLAG_INIT",
      "ATOMIC_INT_LOCK_FREE", "ATOMIC_LLONG_LOCK_FREE", "ATOMIC_LONG_LOCK_FREE",
      "ATOMIC_POINTER_LOCK_FREE", "ATOMIC_SHORT_LOCK_FREE", "ATOMIC_VAR_INIT",
      "ATOMIC_WCHAR_T_LOCK_FREE", "BIG_ENDIAN", "BUFSIZ", "BYTE_ORDER", "CLOCKS_PER_SEC",
      "CLOCK_BOOTTIME", "CLOCK_BOOTTIME_ALARM", "CLOCK_MONOTONIC", "CLOCK_MONOTONIC_COARSE",
      "CLOCK_MONOTONIC_RAW", "CLOCK_PROCESS_CPUTIME_ID", "CLOCK_REALTIME", "CLOCK_REALTIME_ALARM",
      "CLOCK_REALTIME_COARSE", "CLOCK_TAI", "CLOCK_THREAD_CPUTIME_ID", "CLONE_CHILD_CLEARTID",
      "CLONE_CHILD_SETTID", "CLONE_DETACHED", "CLONE_FILES", "CLONE_FS", "CLONE_IO",
      "CLONE_NEWCGROUP", "CLONE_NEWIPC", "CLONE_NEWNET", "CLONE_NEWNS", "CLONE_NEWPID",
      "CLONE_NEWTIME", "CLONE_NEWUSER", "CLONE_NEWUTS", "CLONE_PARENT", "CLONE_PARENT_SETTID",
      "CLONE_PIDFD", "CLONE_PTRACE", "CLONE_SETTLS", "CLONE_SIGHAND", "CLONE_SYSVSEM",
      "CLONE_THREAD", "CLONE_UNTRACED", "CLONE_VFORK", "CLONE_VM", "CONSTEXPR", "CPU_ALLOC",
      "CPU_ALLOC_SIZE", "CPU_AND", "CPU_AND_S", "CPU_CLR", "CPU_CLR_S", "CPU_COUNT", "CPU_COUNT_S",
      "CPU_EQUAL", "CPU_EQUAL_S", "CPU_FREE", "CPU_ISSET", "CPU_ISSET_S", "CPU_OR", "CPU_OR_S",
      "CPU_SET", "CPU_SETSIZE", "CPU_SET_S", "CPU_XOR", "CPU_XOR_S", "CPU_ZERO", "CPU_ZERO_S",
      "CSIGNAL", "Cdr_DllAPI", "E2BIG", "EACCES", "EADDRINUSE", "EADDRNOTAVAIL", "EADV",
      "EAFNOSUPPORT", "EAGAIN", "EALREADY", "EBADE", "EBADF", "EBADFD", "EBADMSG", "EBADR",
      "EBADRQC", "EBADSLT", "EBFONT", "EBUSY", "ECANCELED", "ECHILD", "ECHRNG", "ECOMM",
      "ECONNABORTED", "ECONNREFUSED", "ECONNRESET", "EDEADLK", "EDEADLOCK", "EDESTADDRREQ", "EDOM",
      "EDOTDOT", "EDQUOT", "EEXIST", "EFAULT", "EFBIG", "EHOSTDOWN", "EHOSTUNREACH", "EHWPOISON",
      "EIDRM", "EILSEQ", "EINPROGRESS", "EINTR", "EINVAL", "EIO", "EISCONN", "EISDIR", "EISNAM",
      "EKEYEXPIRED", "EKEYREJECTED", "EKEYREVOKED", "EL2HLT", "EL2NSYNC", "EL3HLT", "EL3RST",
      "ELIBACC", "ELIBBAD", "ELIBEXEC", "ELIBMAX", "ELIBSCN", "ELNRNG", "ELOOP", "EMEDIUMTYPE",
      "EMFILE", "EMLINK", "EMSGSIZE", "EMULTIHOP", "ENAMETOOLONG", "ENAVAIL", "ENETDOWN",
      "ENETRESET", "ENETUNREACH", "ENFILE", "ENOANO", "ENOBUFS", "ENOCSI", "ENODATA", "ENODEV",
      "ENOENT", "ENOEXEC", "ENOKEY", "ENOLCK", "ENOLINK", "ENOMEDIUM", "ENOMEM", "ENOMSG", "ENONET",
      "ENOPKG", "ENOPROTOOPT", "ENOSPC", "ENOSR", "ENOSTR", "ENOSYS", "ENOTBLK", "ENOTCONN",
      "ENOTDIR", "ENOTEMPTY", "ENOTNAM", "ENOTRECOVERABLE", "ENOTSOCK", "ENOTSUP", "ENOTTY",
      "ENOTUNIQ", "ENXIO", "EOF", "EOPNOTSUPP", "EOVERFLOW", "EOWNERDEAD", "EPERM", "EPFNOSUPPORT",
      "EPIPE", "EPROTO", "EPROTONOSUPPORT", "EPROTOTYPE", "ERANGE", "EREMCHG", "EREMOTE",
      "EREMOTEIO", "ERESTART", "ERFKILL", "EROFS", "ESHUTDOWN", "ESOCKTNOSUPPORT", "ESPIPE",
      "ESRCH", "ESRMNT", "ESTALE", "ESTRPIPE", "ETIME", "ETIMEDOUT", "ETOOMANYREFS", "ETXTBSY",
      "EUCLEAN", "EUNATCH", "EUSERS", "EWOULDBLOCK", "EXDEV", "EXFULL", "EXIT_FAILURE",
      "EXIT_SUCCESS", "FASTCDR_HAVE_FLOAT128", "FASTCDR_IS_BIG_ENDIAN_TARGET",
      "FASTCDR_SIZEOF_LONG_DOUBLE", "FASTCDR_STATIC_LINK", "FASTCDR_VERSION_MAJOR",
      "FASTCDR_VERSION_MICRO", "FASTCDR_VERSION_MINOR", "FASTCDR_VERSION_STR", "FD_CLR", "FD_ISSET",
      "FD_SET", "FD_SETSIZE", "FD_ZERO", "FILENAME_MAX", "FOPEN_MAX", "HAVE_CXX0X", "HAVE_CXX11",
      "HAVE_CXX_CONSTEXPR", "INT16_C", "INT16_MAX", "INT16_MIN", "INT16_WIDTH", "INT32_C",
      "INT32_MAX", "INT32_MIN", "INT32_WIDTH", "INT64_C", "INT64_MAX", "INT64_MIN", "INT64_WIDTH",
      "INT8_C", "INT8_MAX", "INT8_MIN", "INT8_WIDTH", "INTMAX_C", "INTMAX_MAX", "INTMAX_MIN",
      "INTMAX_WIDTH", "INTPTR_MAX", "INTPTR_MIN", "INTPTR_WIDTH", "INT_FAST16_MAX",
      "INT_FAST16_MIN", "INT_FAST16_WIDTH", "INT_FAST32_MAX", "INT_FAST32_MIN", "INT_FAST32_WIDTH",
      "INT_FAST64_MAX", "INT_FAST64_MIN", "INT_FAST64_WIDTH", "INT_FAST8_MAX", "INT_FAST8_MIN",
      "INT_FAST8_WIDTH", "INT_LEAST16_MAX", "INT_LEAST16_MIN", "INT_LEAST16_WIDTH",
      "INT_LEAST32_MAX", "INT_LEAST32_MIN", "INT_LEAST32_WIDTH", "INT_LEAST64_MAX",
      "INT_LEAST64_MIN", "INT_LEAST64_WIDTH", "INT_LEAST8_MAX", "INT_LEAST8_MIN",
      "INT_LEAST8_WIDTH", "LC_ADDRESS", "LC_ADDRESS_MASK", "LC_ALL", "LC_ALL_MASK", "LC_COLLATE",
      "LC_COLLATE_MASK", "LC_CTYPE", "LC_CTYPE_MASK", "LC_GLOBAL_LOCALE", "LC_IDENTIFICATION",
      "LC_IDENTIFICATION_MASK", "LC_MEASUREMENT", "LC_MEASUREMENT_MASK", "LC_MESSAGES",
      "LC_MESSAGES_MASK", "LC_MONETARY", "LC_MONETARY_MASK", "LC_NAME", "LC_NAME_MASK",
      "LC_NUMERIC", "LC_NUMERIC_MASK", "LC_PAPER", "LC_PAPER_MASK", "LC_TELEPHONE",
      "LC_TELEPHONE_MASK", "LC_TIME", "LC_TIME_MASK", "LITTLE_ENDIAN", "L_ctermid", "L_cuserid",
      "L_tmpnam", "MB_CUR_MAX", "MOD_CLKA", "MOD_CLKB", "MOD_ESTERROR", "MOD_FREQUENCY",
      "MOD_MAXERROR", "MOD_MICRO", "MOD_NANO", "MOD_OFFSET", "MOD_STATUS", "MOD_TAI",
      "MOD_TIMECONST", "M_ARENA_MAX", "M_ARENA_TEST", "M_CHECK_ACTION", "M_GRAIN", "M_KEEP",
      "M_MMAP_MAX", "M_MMAP_THRESHOLD", "M_MXFAST", "M_NLBLKS", "M_PERTURB", "M_TOP_PAD",
      "M_TRIM_THRESHOLD", "NDEBUG", "NFDBITS", "NULL", "PDP_ENDIAN",
      "PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP", "PTHREAD_ATTR_NO_SIGMASK_NP",
      "PTHREAD_BARRIER_SERIAL_THREAD", "PTHREAD_CANCELED", "PTHREAD_CANCEL_ASYNCHRONOUS",
      "PTHREAD_CANCEL_DEFERRED", "PTHREAD_CANCEL_DISABLE", "PTHREAD_CANCEL_ENABLE",
      "PTHREAD_COND_INITIALIZER", "PTHREAD_CREATE_DETACHED", "PTHREAD_CREATE_JOINABLE",
      "PTHREAD_ERRORCHECK_MUTEX_INITIALIZER_NP", "PTHREAD_EXPLICIT_SCHED", "PTHREAD_INHERIT_SCHED",
      "PTHREAD_MUTEX_INITIALIZER", "PTHREAD_ONCE_INIT", "PTHREAD_PROCESS_PRIVATE",
      "PTHREAD_PROCESS_SHARED", "PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP",
      "PTHREAD_RWLOCK_INITIALIZER", "PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP",
      "PTHREAD_SCOPE_PROCESS", "PTHREAD_SCOPE_SYSTEM", "PTHREAD_STACK_MIN", "PTRDIFF_MAX",
      "PTRDIFF_MIN", "PTRDIFF_WIDTH", "P_tmpdir", "RAND_MAX", "RENAME_EXCHANGE", "RENAME_NOREPLACE",
      "RENAME_WHITEOUT", "ROSIDL_GENERATOR_C_EXPORT", "ROSIDL_GENERATOR_C_IMPORT",
      "ROSIDL_GENERATOR_C_LOCAL", "ROSIDL_GENERATOR_C_PUBLIC", "ROSIDL_GENERATOR_C_PUBLIC_TYPE",
      "ROSIDL_GET_MSG_TYPE_SUPPORT", "ROSIDL_GET_SRV_TYPE_SUPPORT",
      "ROSIDL_TYPESUPPORT_FASTRTPS_BOUNDED_TYPE", "ROSIDL_TYPESUPPORT_FASTRTPS_PLAIN_TYPE",
      "ROSIDL_TYPESUPPORT_FASTRTPS_UNBOUNDED_TYPE", "ROSIDL_TYPESUPPORT_INTROSPECTION_CPP_EXPORT",
      "ROSIDL_TYPESUPPORT_INTROSPECTION_CPP_IMPORT", "ROSIDL_TYPESUPPORT_INTROSPECTION_CPP_LOCAL",
      "ROSIDL_TYPESUPPORT_INTROSPECTION_CPP_PUBLIC", "SCHED_BATCH", "SCHED_DEADLINE", "SCHED_FIFO",
      "SCHED_IDLE", "SCHED_ISO", "SCHED_OTHER", "SCHED_RESET_ON_FORK", "SCHED_RR", "SEEK_CUR",
      "SEEK_DATA", "SEEK_END", "SEEK_HOLE", "SEEK_SET", "SIG_ATOMIC_MAX", "SIG_ATOMIC_MIN",
      "SIG_ATOMIC_WIDTH", "SIZE_MAX", "SIZE_WIDTH", "STA_CLK", "STA_CLOCKERR", "STA_DEL", "STA_FLL",
      "STA_FREQHOLD", "STA_INS", "STA_MODE", "STA_NANO", "STA_PLL", "STA_PPSERROR", "STA_PPSFREQ",
      "STA_PPSJITTER", "STA_PPSSIGNAL", "STA_PPSTIME", "STA_PPSWANDER", "STA_RONLY", "STA_UNSYNC",
      "TALVOREN_FASTRTPS_CPP_INTERNAL", "TIMER_ABSTIME", "TIME_UTC", "TMP_MAX", "UINT16_C",
      "UINT16_MAX", "UINT16_WIDTH", "UINT32_C", "UINT32_MAX", "UINT32_WIDTH", "UINT64_C",
      "UINT64_MAX", "UINT64_WIDTH", "UINT8_C", "UINT8_MAX", "UINT8_WIDTH", "UINTMAX_C",
      "UINTMAX_MAX", "UINTMAX_WIDTH", "UINTPTR_MAX", "UINTPTR_WIDTH", "UINT_FAST16_MAX",
      "UINT_FAST16_WIDTH", "UINT_FAST32_MAX", "UINT_FAST32_WIDTH", "UINT_FAST64_MAX",
      "UINT_FAST64_WIDTH", "UINT_FAST8_MAX", "UINT_FAST8_WIDTH", "UINT_LEAST16_MAX",
      "UINT_LEAST16_WIDTH", "UINT_LEAST32_MAX", "UINT_LEAST32_WIDTH", "UINT_LEAST64_MAX",
      "UINT_LEAST64_WIDTH", "UINT_LEAST8_MAX", "UINT_LEAST8_WIDTH", "WCHAR_MAX", "WCHAR_MIN",
      "WCHAR_WIDTH", "WCONTINUED", "WEOF", "WEXITED", "WEXITSTATUS", "WIFCONTINUED", "WIFEXITED",
      "WIFSIGNALED", "WIFSTOPPED", "WINT_MAX", "WINT_MIN", "WINT_WIDTH", "WNOHANG", "WNOWAIT",
      "WSTOPPED", "WSTOPSIG", "WTERMSIG", "WUNTRACED",
  };
  return names;
}

// The names the generated C++ message classes give their own aliases.
const NameSet& class_aliases() {
  static const NameSet names = {"SharedPtr", "ConstSharedPtr"};
  return names;
}

// The Python modules a package cannot be named after: the module the
// generated Python classes import (array), the interpreter's built-in
// modules and the modules it has loaded before it runs anything. Python
// finds or already holds these before any package on the path, so a
// package of that name could never be imported (and `array` would shadow
// the module the classes need).
const NameSet& python_modules() {
  static const NameSet names = {
      "abc", "array", "atexit", "binascii", "builtins", "cmath", "codecs", "encodings", "errno",
      "faulthandler", "fcntl", "gc", "genericpath", "grp", "io", "itertools", "marshal", "math",
      "os", "posix", "posixpath", "pwd", "pyexpat", "select", "site", "sitecustomize", "spwd",
      "stat", "sys", "syslog", "time", "unicodedata", "xxsubtype", "zipimport", "zlib",
  };
  return names;
}

}  // namespace

std::string reserved_member_name(const std::string& name) {
  const std::string languages = languages_reserving(name);
  if (!languages.empty()) return "is a keyword of " + languages;
  if (lowercase_macros().count(name)) return "is a macro of the C and C++ headers the generated code includes";
  return "";
}

std::string reserved_type_name(const std::string& name, const std::string& role) {
  const std::string languages = languages_reserving(name);
  if (!languages.empty()) return "is a keyword of " + languages;
  if (uppercase_macros().count(name) || uppercase_macros().count(name + "_"))
    return "is a macro of the C++ headers the generated code includes";
  if (class_aliases().count(name)) return "is an alias that every generated C++ class declares";
  if (role == "service type" && (name == "Request" || name == "Response"))
    return "is a member of every generated C++ service type";
  if (role == "action type" && (name == "Goal" || name == "Result" || name == "Feedback" || name == "Impl"))
    return "is a member of every generated C++ action type";
  return "";
}

std::string reserved_package_name(const std::string& name) {
  const std::string member = reserved_member_name(name);
  if (!member.empty()) return member;
  if (python_modules().count(name))
    return "is a Python module that the generated Python imports or the interpreter holds before any package";
  return "";
}

}  // namespace codegen
