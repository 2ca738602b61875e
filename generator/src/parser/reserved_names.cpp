/*
 * Decides whether a name can stand as a member, interface or package name in the generated C, C++
 * and Python code, and if not, gives the reason. Each check compares the name exactly, case
 * included, with fixed names, most of them held in sets that a function builds once on first use
 * and returns by reference. The three functions outside the unnamed namespace run their checks in
 * a fixed order and return the reason of the first match, a phrase beginning with "is", or an
 * empty string when none matches. The package check begins with the member check, so it refuses
 * everything that check refuses.
 */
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
  // The name printed for the language in a reason, such as "C++"; languages_reserving joins these
  // in table order.
  const char* language;
  // Looked up by exact match, case included: "True" is only in Python's list and "true" only in
  // the C and C++ lists, so neither spelling blocks the other.
  NameSet words;
};

// Built once, on the first call, as a function-local static, whose initialization the language
// makes safe under concurrent first calls; every later call returns the same table by reference.
// The entry order C, C++, Python is the order in which a reason names the languages.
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
  // The table lives until the program ends, so the reference stays valid for every caller.
  return table;
}

// The languages that reserve `name` ("C, C++ and Python"), or "" when none does.
std::string languages_reserving(const std::string& name) {
  // Every language whose list holds the name, in table order; a word in all three lists, such as
  // "break", collects all three, and a word in none leaves this empty.
  std::vector<std::string> languages;
  // Each list is tested separately, so a word shared by two languages is reported once per
  // language, not once in total.
  for (const auto& list : keyword_table())
    if (list.words.count(name)) languages.push_back(list.language);
  // Joined like an English list: nothing before the first name, " and " before the last, ", "
  // before any other.
  std::string out;
  // For "break" the indices 0, 1, 2 add "C", ", C++" and " and Python", giving "C, C++ and
  // Python". For "and", found only for C++ and Python, index 1 is already the last and the result
  // is "C++ and Python". For a single language the first case applies and only its name is
  // written.
  for (std::size_t i = 0; i < languages.size(); ++i)
    out += (i == 0 ? "" : i + 1 == languages.size() ? " and " : ", ") + languages[i];
  // Empty when no list holds the name, since the loop above then never runs; the callers test
  // exactly this.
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
  // Exact entries only: a member named "isnan" is refused, but "isnan2" or "IsNan" is not, since
  // the set holds neither. "bool", "true", "false" and "static_assert" are also C and C++
  // keywords, and "assert" a Python keyword, and the keyword test runs first in
  // reserved_member_name, so these five get a keyword reason, not the macro one.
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
  // Shared by the member and package checks, since reserved_package_name begins with
  // reserved_member_name.
  return names;
}

// The macros with the shape of an interface name (an uppercase start) that
// the C++ translation units of the generated code see: the C++ classes and
// the C++ support write message, structure, service and action type names
// as they stand. (The C families write them only inside longer
// identifiers and string literals.)
const NameSet& uppercase_macros() {
  // Consulted only for interface names, in reserved_type_name, where both the name and the name
  // with "_" appended are looked up. Entries need not be all capitals: a type named exactly
  // "L_tmpnam" or "Cdr_DllAPI" is refused as well.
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
  // Neither member nor package names are looked up here, so a member called "EOF" passes this
  // file's checks.
  return names;
}

// The names the generated C++ message classes give their own aliases.
const NameSet& class_aliases() {
  // Checked only for interface names, for every role; a member or package named "SharedPtr" is not
  // tested against this set.
  static const NameSet names = {"SharedPtr", "ConstSharedPtr"};
  // Exact match: "SharedPtrs" or "sharedptr" pass.
  return names;
}

// The Python modules a package cannot be named after: the module the
// generated Python classes import (array), the interpreter's built-in
// modules and the modules it has loaded before it runs anything. Python
// finds or already holds these before any package on the path, so a
// package of that name could never be imported (and `array` would shadow
// the module the classes need).
const NameSet& python_modules() {
  // Looked up only for package names, after the member checks. "errno" is here and in
  // lowercase_macros, so it gets the macro reason, which is tested first; "atexit", "select" and
  // "time" are also in global_cpp_names but get this set's reason, since it is tested before that
  // one.
  static const NameSet names = {
      "abc", "array", "atexit", "binascii", "builtins", "cmath", "codecs", "encodings", "errno",
      "faulthandler", "fcntl", "gc", "genericpath", "grp", "io", "itertools", "marshal", "math",
      "os", "posix", "posixpath", "pwd", "pyexpat", "select", "site", "sitecustomize", "spwd",
      "stat", "sys", "syslog", "time", "unicodedata", "xxsubtype", "zipimport", "zlib",
  };
  // A member or an interface may still take any of these names; only a package is refused.
  return names;
}

// The names that the headers of the C++ families' translation units (the
// C and C++ standard and POSIX headers, Fast-CDR's, rosidl's and those they
// include) declare at global scope as anything but a namespace: types,
// typedefs, functions, variables and enumerators. Those families open the
// package's name as a namespace at global scope (`namespace pkg::msg`),
// which cannot share its name with any of these.
const NameSet& global_cpp_names() {
  // Only package names are looked up here, after the member and Python-module checks. Ordinary
  // words such as "index", "random", "tm" and "system" are therefore refused as package names
  // though they pass as member names.
  static const NameSet names = {
      "a64l", "abort", "abs", "aligned_alloc", "arc4random", "arc4random_buf",
      "arc4random_uniform", "asctime", "asctime_r", "asprintf", "at_quick_exit", "atexit", "atof",
      "atoi", "atol", "atoll", "basename", "bcmp", "bcopy", "blkcnt64_t", "blkcnt_t", "blksize_t",
      "bsearch", "btowc", "bzero", "caddr_t", "calloc", "canonicalize_file_name", "clearenv",
      "clearerr", "clearerr_unlocked", "clock", "clock_adjtime", "clock_getcpuclockid",
      "clock_getres", "clock_gettime", "clock_nanosleep", "clock_settime", "clock_t", "clockid_t",
      "clone", "comparison_fn_t", "cookie_close_function_t", "cookie_io_functions_t",
      "cookie_read_function_t", "cookie_seek_function_t", "cookie_write_function_t", "cpu_set_t",
      "ctermid", "ctime", "ctime_r", "cuserid", "daddr_t", "daylight", "dev_t", "difftime", "div",
      "div_t", "dprintf", "drand48", "drand48_data", "drand48_r", "duplocale", "dysize", "ecvt",
      "ecvt_r", "erand48", "erand48_r", "error_t", "exit", "explicit_bzero", "fclose", "fcloseall",
      "fcvt", "fcvt_r", "fd_mask", "fd_set", "fdopen", "feof", "feof_unlocked", "ferror",
      "ferror_unlocked", "fflush", "fflush_unlocked", "ffs", "ffsl", "ffsll", "fgetc",
      "fgetc_unlocked", "fgetpos", "fgetpos64", "fgets", "fgets_unlocked", "fgetwc",
      "fgetwc_unlocked", "fgetws", "fgetws_unlocked", "fileno", "fileno_unlocked", "flockfile",
      "fmemopen", "fopen", "fopen64", "fopencookie", "fpos64_t", "fpos_t", "fprintf", "fputc",
      "fputc_unlocked", "fputs", "fputs_unlocked", "fputwc", "fputwc_unlocked", "fputws",
      "fputws_unlocked", "fread", "free", "freelocale", "freopen", "freopen64", "fsblkcnt64_t",
      "fsblkcnt_t", "fscanf", "fseek", "fseeko", "fseeko64", "fsetpos", "fsetpos64",
      "fsfilcnt64_t", "fsfilcnt_t", "fsid_t", "ftell", "ftello", "ftello64", "ftrylockfile",
      "funlockfile", "fwide", "fwprintf", "fwrite", "fwscanf", "gcvt",
      "get_message_typesupport_handle", "get_message_typesupport_handle_function",
      "get_service_typesupport_handle", "get_service_typesupport_handle_function", "getc",
      "getc_unlocked", "getchar", "getchar_unlocked", "getcpu", "getdate", "getdate_err",
      "getdate_r", "getdelim", "getenv", "getline", "getloadavg", "getpt", "getsubopt", "getw",
      "getwc", "getwc_unlocked", "getwchar", "getwchar_unlocked", "gid_t", "gmtime", "gmtime_r",
      "grantpt", "id_t", "index", "initstate", "initstate_r", "ino64_t", "ino_t", "int16_t",
      "int32_t", "int64_t", "int8_t", "int_fast16_t", "int_fast32_t", "int_fast64_t",
      "int_fast8_t", "int_least16_t", "int_least32_t", "int_least64_t", "int_least8_t", "intmax_t",
      "intptr_t", "isctype", "iswalnum", "iswalnum_l", "iswalpha", "iswalpha_l", "iswblank",
      "iswblank_l", "iswcntrl", "iswcntrl_l", "iswctype", "iswctype_l", "iswdigit", "iswdigit_l",
      "iswgraph", "iswgraph_l", "iswlower", "iswlower_l", "iswprint", "iswprint_l", "iswpunct",
      "iswpunct_l", "iswspace", "iswspace_l", "iswupper", "iswupper_l", "iswxdigit", "iswxdigit_l",
      "itimerspec", "jrand48", "jrand48_r", "key_t", "l64a", "labs", "lcong48", "lcong48_r",
      "lconv", "ldiv", "ldiv_t", "llabs", "lldiv", "lldiv_t", "locale_t", "localeconv",
      "localtime", "localtime_r", "loff_t", "lrand48", "lrand48_r", "mallinfo", "mallinfo2",
      "malloc", "malloc_info", "malloc_stats", "malloc_trim", "malloc_usable_size", "mallopt",
      "max_align_t", "mblen", "mbrlen", "mbrtowc", "mbsinit", "mbsnrtowcs", "mbsrtowcs",
      "mbstate_t", "mbstowcs", "mbtowc", "memalign", "memccpy", "memchr", "memcmp", "memcpy",
      "memfrob", "memmem", "memmove", "mempcpy", "memrchr", "memset",
      "message_type_support_callbacks_t", "mkdtemp", "mkostemp", "mkostemp64", "mkostemps",
      "mkostemps64", "mkstemp", "mkstemp64", "mkstemps", "mkstemps64", "mktemp", "mktime",
      "mode_t", "mrand48", "mrand48_r", "nanosleep", "newlocale", "nlink_t", "nrand48",
      "nrand48_r", "nullptr_t", "obstack", "obstack_printf", "obstack_vprintf", "off64_t", "off_t",
      "on_exit", "open_memstream", "open_wmemstream", "pclose", "perror", "pid_t", "popen",
      "posix_memalign", "posix_openpt", "printf", "program_invocation_name",
      "program_invocation_short_name", "pselect", "pthread_atfork", "pthread_attr_destroy",
      "pthread_attr_getaffinity_np", "pthread_attr_getdetachstate", "pthread_attr_getguardsize",
      "pthread_attr_getinheritsched", "pthread_attr_getschedparam", "pthread_attr_getschedpolicy",
      "pthread_attr_getscope", "pthread_attr_getsigmask_np", "pthread_attr_getstack",
      "pthread_attr_getstackaddr", "pthread_attr_getstacksize", "pthread_attr_init",
      "pthread_attr_setaffinity_np", "pthread_attr_setdetachstate", "pthread_attr_setguardsize",
      "pthread_attr_setinheritsched", "pthread_attr_setschedparam", "pthread_attr_setschedpolicy",
      "pthread_attr_setscope", "pthread_attr_setsigmask_np", "pthread_attr_setstack",
      "pthread_attr_setstackaddr", "pthread_attr_setstacksize", "pthread_attr_t",
      "pthread_barrier_destroy", "pthread_barrier_init", "pthread_barrier_t",
      "pthread_barrier_wait", "pthread_barrierattr_destroy", "pthread_barrierattr_getpshared",
      "pthread_barrierattr_init", "pthread_barrierattr_setpshared", "pthread_barrierattr_t",
      "pthread_cancel", "pthread_clockjoin_np", "pthread_cond_broadcast", "pthread_cond_clockwait",
      "pthread_cond_destroy", "pthread_cond_init", "pthread_cond_signal", "pthread_cond_t",
      "pthread_cond_timedwait", "pthread_cond_wait", "pthread_condattr_destroy",
      "pthread_condattr_getclock", "pthread_condattr_getpshared", "pthread_condattr_init",
      "pthread_condattr_setclock", "pthread_condattr_setpshared", "pthread_condattr_t",
      "pthread_create", "pthread_detach", "pthread_equal", "pthread_exit",
      "pthread_getaffinity_np", "pthread_getattr_default_np", "pthread_getattr_np",
      "pthread_getconcurrency", "pthread_getcpuclockid", "pthread_getname_np",
      "pthread_getschedparam", "pthread_getspecific", "pthread_join", "pthread_key_create",
      "pthread_key_delete", "pthread_key_t", "pthread_mutex_clocklock", "pthread_mutex_consistent",
      "pthread_mutex_consistent_np", "pthread_mutex_destroy", "pthread_mutex_getprioceiling",
      "pthread_mutex_init", "pthread_mutex_lock", "pthread_mutex_setprioceiling",
      "pthread_mutex_t", "pthread_mutex_timedlock", "pthread_mutex_trylock",
      "pthread_mutex_unlock", "pthread_mutexattr_destroy", "pthread_mutexattr_getprioceiling",
      "pthread_mutexattr_getprotocol", "pthread_mutexattr_getpshared",
      "pthread_mutexattr_getrobust", "pthread_mutexattr_getrobust_np", "pthread_mutexattr_gettype",
      "pthread_mutexattr_init", "pthread_mutexattr_setprioceiling",
      "pthread_mutexattr_setprotocol", "pthread_mutexattr_setpshared",
      "pthread_mutexattr_setrobust", "pthread_mutexattr_setrobust_np", "pthread_mutexattr_settype",
      "pthread_mutexattr_t", "pthread_once", "pthread_once_t", "pthread_rwlock_clockrdlock",
      "pthread_rwlock_clockwrlock", "pthread_rwlock_destroy", "pthread_rwlock_init",
      "pthread_rwlock_rdlock", "pthread_rwlock_t", "pthread_rwlock_timedrdlock",
      "pthread_rwlock_timedwrlock", "pthread_rwlock_tryrdlock", "pthread_rwlock_trywrlock",
      "pthread_rwlock_unlock", "pthread_rwlock_wrlock", "pthread_rwlockattr_destroy",
      "pthread_rwlockattr_getkind_np", "pthread_rwlockattr_getpshared", "pthread_rwlockattr_init",
      "pthread_rwlockattr_setkind_np", "pthread_rwlockattr_setpshared", "pthread_rwlockattr_t",
      "pthread_self", "pthread_setaffinity_np", "pthread_setattr_default_np",
      "pthread_setcancelstate", "pthread_setcanceltype", "pthread_setconcurrency",
      "pthread_setname_np", "pthread_setschedparam", "pthread_setschedprio", "pthread_setspecific",
      "pthread_spin_destroy", "pthread_spin_init", "pthread_spin_lock", "pthread_spin_trylock",
      "pthread_spin_unlock", "pthread_spinlock_t", "pthread_t", "pthread_testcancel",
      "pthread_timedjoin_np", "pthread_tryjoin_np", "pthread_yield", "ptrdiff_t", "ptsname",
      "ptsname_r", "putc", "putc_unlocked", "putchar", "putchar_unlocked", "putenv", "puts",
      "putw", "putwc", "putwc_unlocked", "putwchar", "putwchar_unlocked", "pvalloc", "qecvt",
      "qecvt_r", "qfcvt", "qfcvt_r", "qgcvt", "qsort", "qsort_r", "quad_t", "quick_exit", "rand",
      "rand_r", "random", "random_data", "random_r", "rawmemchr", "realloc", "reallocarray",
      "realpath", "register_t", "remove", "rename", "renameat", "renameat2", "rewind", "rindex",
      "rosidl_message_type_support_t", "rosidl_message_typesupport_handle_function",
      "rosidl_service_type_support_t", "rosidl_service_typesupport_handle_function",
      "rosidl_typesupport_introspection_c_field_types", "rpmatch", "scanf",
      "sched_get_priority_max", "sched_get_priority_min", "sched_getaffinity", "sched_getcpu",
      "sched_getparam", "sched_getscheduler", "sched_param", "sched_rr_get_interval",
      "sched_setaffinity", "sched_setparam", "sched_setscheduler", "sched_yield", "secure_getenv",
      "seed48", "seed48_r", "select", "service_type_support_callbacks_t", "setbuf", "setbuffer",
      "setenv", "setlinebuf", "setlocale", "setns", "setstate", "setstate_r", "setvbuf",
      "sigabbrev_np", "sigdescr_np", "sigevent", "sigset_t", "size_t", "size_to_uint32",
      "snprintf", "sprintf", "srand", "srand48", "srand48_r", "srandom", "srandom_r", "sscanf",
      "ssize_t", "stpcpy", "stpncpy", "strcasecmp", "strcasecmp_l", "strcasestr", "strcat",
      "strchr", "strchrnul", "strcmp", "strcoll", "strcoll_l", "strcpy", "strcspn", "strdup",
      "strerror", "strerror_l", "strerror_r", "strerrordesc_np", "strerrorname_np", "strfromd",
      "strfromf", "strfromf128", "strfromf32", "strfromf32x", "strfromf64", "strfromf64x",
      "strfroml", "strfry", "strftime", "strftime_l", "strlen", "strncasecmp", "strncasecmp_l",
      "strncat", "strncmp", "strncpy", "strndup", "strnlen", "strpbrk", "strptime", "strptime_l",
      "strrchr", "strsep", "strsignal", "strspn", "strstr", "strtod", "strtod_l", "strtof",
      "strtof128", "strtof128_l", "strtof32", "strtof32_l", "strtof32x", "strtof32x_l", "strtof64",
      "strtof64_l", "strtof64x", "strtof64x_l", "strtof_l", "strtok", "strtok_r", "strtol",
      "strtol_l", "strtold", "strtold_l", "strtoll", "strtoll_l", "strtoq", "strtoul", "strtoul_l",
      "strtoull", "strtoull_l", "strtouq", "strverscmp", "strxfrm", "strxfrm_l", "suseconds_t",
      "swprintf", "swscanf", "system", "tempnam", "time", "time_t", "timegm", "timelocal",
      "timer_create", "timer_delete", "timer_getoverrun", "timer_gettime", "timer_settime",
      "timer_t", "timespec", "timespec_get", "timespec_getres", "timeval", "timex", "timezone",
      "tm", "tmpfile", "tmpfile64", "tmpnam", "tmpnam_r", "towctrans", "towctrans_l", "towlower",
      "towlower_l", "towupper", "towupper_l", "tzname", "tzset", "u_char", "u_int", "u_int16_t",
      "u_int32_t", "u_int64_t", "u_int8_t", "u_long", "u_quad_t", "u_short", "uid_t", "uint",
      "uint16_t", "uint32_t", "uint64_t", "uint8_t", "uint_fast16_t", "uint_fast32_t",
      "uint_fast64_t", "uint_fast8_t", "uint_least16_t", "uint_least32_t", "uint_least64_t",
      "uint_least8_t", "uintmax_t", "uintptr_t", "ulong", "ungetc", "ungetwc", "unlockpt",
      "unsetenv", "unshare", "useconds_t", "uselocale", "ushort", "va_list", "valloc", "vasprintf",
      "vdprintf", "vfprintf", "vfscanf", "vfwprintf", "vfwscanf", "vprintf", "vscanf", "vsnprintf",
      "vsprintf", "vsscanf", "vswprintf", "vswscanf", "vwprintf", "vwscanf", "wcpcpy", "wcpncpy",
      "wcrtomb", "wcscasecmp", "wcscasecmp_l", "wcscat", "wcschr", "wcschrnul", "wcscmp",
      "wcscoll", "wcscoll_l", "wcscpy", "wcscspn", "wcsdup", "wcsftime", "wcsftime_l", "wcslen",
      "wcsncasecmp", "wcsncasecmp_l", "wcsncat", "wcsncmp", "wcsncpy", "wcsnlen", "wcsnrtombs",
      "wcspbrk", "wcsrchr", "wcsrtombs", "wcsspn", "wcsstr", "wcstod", "wcstod_l", "wcstof",
      "wcstof128", "wcstof128_l", "wcstof32", "wcstof32_l", "wcstof32x", "wcstof32x_l", "wcstof64",
      "wcstof64_l", "wcstof64x", "wcstof64x_l", "wcstof_l", "wcstok", "wcstol", "wcstol_l",
      "wcstold", "wcstold_l", "wcstoll", "wcstoll_l", "wcstombs", "wcstoq", "wcstoul", "wcstoul_l",
      "wcstoull", "wcstoull_l", "wcstouq", "wcswcs", "wcswidth", "wcsxfrm", "wcsxfrm_l", "wctob",
      "wctomb", "wctrans", "wctrans_l", "wctrans_t", "wctype", "wctype_l", "wctype_t", "wcwidth",
      "wint_t", "wmemchr", "wmemcmp", "wmemcpy", "wmemmove", "wmempcpy", "wmemset", "wprintf",
      "wscanf",
  };
  // Entries shared with python_modules never yield this set's reason, as noted above.
  return names;
}

// The namespaces that the generated C++ code names types through, from
// within the package's own namespace (`pkg::msg::Point`,
// `rosidl_typesupport_introspection_cpp::MessageMembers`,
// `pkg::msg::typesupport_fastrtps_cpp::...`): a package of the same name
// would be found first and hide them. (Other namespaces of the headers,
// such as `std` and `eprosima`, are named only from outside them or in
// ways that still resolve, and may be a package's name.)
const NameSet& cpp_code_namespaces() {
  // Tested last for a package name; none of these five names is in an earlier set, so a package
  // named "msg", "srv" or "action" gets this reason and no other.
  static const NameSet names = {
      "action", "msg", "rosidl_typesupport_introspection_cpp", "srv", "typesupport_fastrtps_cpp",
  };
  // Like the other sets, checked by exact match: "msgs" or "Msg" pass.
  return names;
}

}  // namespace

// Returns the reason a member name is refused, or "" when it is allowed. Keywords are tested
// before macros: "bool", which the C and C++ keyword lists and the macro set all hold, reads "is a
// keyword of C and C++", and "assert", a macro in C and C++ but a keyword only in Python, reads
// "is a keyword of Python".
std::string reserved_member_name(const std::string& name) {
  // Computed once and used both as the test and as part of the reason text.
  const std::string languages = languages_reserving(name);
  // Any one language is enough: "yield" is reserved only in Python and is still refused for a
  // member, whatever family the member is later written into.
  if (!languages.empty()) return "is a keyword of " + languages;
  // Only the lowercase macro set applies here; an uppercase member name such as "NULL" passes,
  // since no keyword list holds it either.
  if (lowercase_macros().count(name)) return "is a macro of the C and C++ headers the generated code includes";
  // Empty means allowed; each refusal above starts with "is", so it reads as a clause after the
  // name.
  return "";
}

// Returns the reason an interface name in `role` is refused, or "" when it is allowed. The checks
// run keywords, then uppercase macros, then class aliases, then the members that only the given
// role reserves; the first match supplies the reason. `role` is compared with the exact strings
// "service type" and "action type", and any other value skips both role checks, leaving only the
// checks common to every role.
std::string reserved_type_name(const std::string& name, const std::string& role) {
  // The same keyword table as for members, so a message named "class" reads "is a keyword of C++
  // and Python".
  const std::string languages = languages_reserving(name);
  if (!languages.empty()) return "is a keyword of " + languages;
  // Refused when either the name or the name followed by "_" is in the set: "EOF" matches
  // directly, and a type "Foo" would be refused if "Foo_" were present.
  if (uppercase_macros().count(name) || uppercase_macros().count(name + "_"))
    return "is a macro of the C++ headers the generated code includes";
  // No role is consulted here, so these two names are refused for messages, services and actions
  // alike.
  if (class_aliases().count(name)) return "is an alias that every generated C++ class declares";
  // Only a service reserves these two: a message named "Request" passes, and a service named
  // "Goal" passes too, since the action check below does not apply to it.
  if (role == "service type" && (name == "Request" || name == "Response"))
    return "is a member of every generated C++ service type";
  // Four names held back for actions only; "Impl" or "Feedback" remains allowed for a message or a
  // service.
  if (role == "action type" && (name == "Goal" || name == "Result" || name == "Feedback" || name == "Impl"))
    return "is a member of every generated C++ action type";
  // No set matched and the role reserves nothing further.
  return "";
}

// Returns the reason a package name is refused, or "" when it is allowed. It runs every member
// check first, then the Python-module, global C++ name and C++ namespace checks in that order, and
// the first failure supplies the reason: "errno" is both a lowercase macro and a Python module and
// gets the macro reason, and "msg" passes every check but the last.
std::string reserved_package_name(const std::string& name) {
  // Reusing the member check refuses the keywords of all three languages and every lowercase macro
  // for packages too, with the same reason text.
  const std::string member = reserved_member_name(name);
  // The member's reason is passed on unchanged, so a package and a member refused for one cause
  // read alike.
  if (!member.empty()) return member;
  // Reached only by names that are neither keywords nor lowercase macros.
  if (python_modules().count(name))
    return "is a Python module that the generated Python imports or the interpreter holds before any package";
  // Names also in python_modules, such as "time", never reach this test.
  if (global_cpp_names().count(name))
    return "is declared at global scope by the C++ headers the generated code includes, where the package's "
           "C++ namespace would stand";
  // Reached only by names that every earlier set let through.
  if (cpp_code_namespaces().count(name))
    return "is a namespace that the generated C++ code names types through, which a package namespace of "
           "that name would hide";
  // Class aliases, uppercase macros and role members are never checked for a package, so
  // "SharedPtr" returns empty here, as it is in none of the sets tested above.
  return "";
}

}  // namespace codegen
