#!/usr/bin/env python3
"""The generator's name refusals, checked against the toolchain.

    check_names.py CONFIG reserved
        Collects the names that would break the generated code, from the
        tools themselves: the macros that each family's translation units
        see (the preprocessor's -dM list of every source the generator
        writes for a small package, compiled as the package's own targets
        compile theirs), the keywords of C, C++ and Python (Python's from its
        keyword module), the Python modules a package cannot be named after
        (those the generated Python imports, the interpreter's built-in
        modules and those it has loaded at start-up), and the names a
        package's C++ namespace cannot take (the compiler's verdict on
        `namespace NAME {}` after the C++ support's headers for every name
        in them, and on a whole package named by each namespace that could
        be reopened). Every one must be refused by the generator binary,
        where it is written: as a member name, an interface name or a
        package name; and every name the C++ namespace can take must be
        accepted as a package name, unless refused for another reason.

    check_names.py CONFIG accepted
        A package whose names are not refused but look risky (local names
        of the generated functions, Python soft keywords, a fixed-width type
        name in a structure without a member of that type, ...) generates
        sources that compile in every family and Python classes that import.

CONFIG is the JSON file the build writes (tests/generator/CMakeLists.txt):
the generator, the compilers and their flags, each family's include
directories and definitions, the stand-in definitions and Python paths.
"""
import concurrent.futures
import json
import keyword
import os
import re
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

# Keywords of C (C23, and GNU C's asm and typeof) and C++ (C++20 with the
# alternative operator spellings). Only the names a member or package could
# take are listed: lowercase, no leading underscore.
C_KEYWORDS = """
    alignas alignof asm auto bool break case char const constexpr continue default do double else
    enum extern false float for goto if inline int long nullptr register restrict return short
    signed sizeof static static_assert struct switch thread_local true typedef typeof
    typeof_unqual union unsigned void volatile while
""".split()
CPP_KEYWORDS = """
    alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
    char32_t class co_await co_return co_yield compl concept const const_cast consteval constexpr
    constinit continue decltype default delete do double dynamic_cast else enum explicit export
    extern false float for friend goto if inline int long mutable namespace new noexcept not
    not_eq nullptr operator or or_eq private protected public register reinterpret_cast requires
    return short signed sizeof static static_assert static_cast struct switch template this
    thread_local throw true try typedef typeid typename union unsigned using virtual void
    volatile wchar_t while xor xor_eq
""".split()

# Where each family writes its sources below the output directory, and which
# of them are translation units of their own (the C++ classes are headers,
# included by C++ code).
FAMILY_SOURCES = {
    "rosidl_generator_c": ("rosidl_generator_c", "**/*.c"),
    "typesupport_fastrtps_c": ("typesupport_fastrtps_c", "**/*.cpp"),
    "typesupport_introspection_c": ("typesupport_introspection_c", "**/*.c"),
    "typesupport_c": ("typesupport_c", "**/*.c"),
    "message_classes_cpp": ("typesupport_introspection_cpp", "*/*/*.hpp"),
    "rosidl_generator_py": ("rosidl_generator_py", "*/*/_*_s.c"),
    "python_module": ("rosidl_generator_py", "*/*_s__rosidl_typesupport_introspection_c.c"),
    "typesupport_introspection_cpp": ("typesupport_introspection_cpp", "**/*.cpp"),
    "typesupport_fastrtps_cpp": ("typesupport_fastrtps_cpp", "**/*.cpp"),
}
# The families whose code writes the names of messages, structures and
# service and action types as they stand (the C++ classes and the C++
# support); the C families write them only inside longer identifiers and
# string literals.
TYPE_NAME_FAMILIES = ("message_classes_cpp", "typesupport_introspection_cpp", "typesupport_fastrtps_cpp")

# The families whose code opens the package's name as a C++ namespace
# (`namespace probe_pkg::msg`) and names its types through it, and among
# them those whose translation units include the others' headers (the
# classes are headers only).
NAMESPACE_FAMILIES = TYPE_NAME_FAMILIES
NAMESPACE_UNITS = ("typesupport_introspection_cpp", "typesupport_fastrtps_cpp")

# The stand-in packages whose types the small packages nest.
DEPENDENCIES = ("builtin_interfaces", "unique_identifier_msgs", "std_msgs", "action_msgs")
# The probe package and those it nests: their names stand in the generated
# code without being names the generated code reserves.
OWN_PACKAGES = {"probe_pkg", *DEPENDENCIES}

# The package whose sources are preprocessed: every member kind that all
# families generate, nested messages of its own and of another package, a
# service and an action.
PROBE_PACKAGE = {
    "msg/Every.msg": """
        bool a_bool
        int8 a_int8
        uint8 a_uint8
        uint16 a_uint16
        int32 a_int32
        uint32 a_uint32
        int64 a_int64
        float32 a_float32
        float64 a_float64
        string a_string
        float64[3] a_float64_array
        bool[2] a_bool_array
        int32[] a_int32_sequence
        bool[] a_bool_sequence
        string[] a_string_sequence
        Inner inner
        Inner[] inners
        std_msgs/Header header
    """,
    "msg/Inner.msg": "int32 x\n",
    "srv/Ask.srv": "string question\n---\nInner answer\n",
    "action/Go.action": "int32 goal\n---\nint32 result\n---\nint32 feedback\n",
}

# The package generated under each namespace name that the C++ code could
# reopen: a message, a service and an action, whose code names its own
# types, another package's and the support's through their namespaces.
NAMESPACE_PACKAGE = {
    "msg/Inner.msg": "int32 x\nstring s\nbuiltin_interfaces/Time[] times\n",
    "srv/Ask.srv": "string question\n---\nInner answer\n",
    "action/Go.action": "Inner goal\n---\nInner[] result\n---\nint32 feedback\n",
}

# Names that look risky but break nothing: local names of the generated
# functions, the names the generated code qualifies (std::, eprosima::),
# Python's soft keywords and builtins, and fixed-width type names in
# structures that have no member of that type. The package and its
# interfaces carry such names too.
ACCEPTED_PACKAGE = {
    "msg/Risky.msg": """
        int32 array
        int32 self
        uint32 size
        float64[] data
        int32 capacity
        int32 type
        int32 match
        int32 other
        int32 msg
        int32 ros_message
        int32 cdr
        string allocator
        int32 lhs
        int32 rhs
        int32 input
        int32 output
        int32 initialized
        int32 i
        int32 member
        int32 value
        int32 index
        int32 pymsg
        int32 handle
        int32 untyped_member
        int32 current_alignment
        bool full_bounded
        bool is_plain
        int32 element
        int32 name
        int32 int64_t
        int32 size_t
        int32 len
        int32 getattr
        int32 object
        Type std
        Type[] eprosima
        Type rosidl_runtime_cpp
        std_msgs/Header header
    """,
    "msg/Type.msg": "int32 x\n",
    "msg/Goal.msg": "string array\n",
    "srv/Feedback.srv": "int32 self\n---\nType type\n",
    "action/Request.action": "int32 data\n---\nType[] size\n---\nstring capacity\n",
}


def read_config(path):
    with open(path) as f:
        config = json.load(f)
    for family in config["families"].values():
        family["include_dirs"] = [d for d in family["include_dirs"] if d]
        family["definitions"] = [d for d in family["definitions"] if d]
    return config


def write_package(root, files):
    for relative, text in files.items():
        path = Path(root) / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        lines = [line.strip() for line in text.strip("\n").splitlines()]
        path.write_text("\n".join(lines) + "\n")


def package_arguments(config, name, root):
    args = []
    for dep in DEPENDENCIES:
        args += ["--package", f"{dep}={config['standin_interfaces']}/{dep}"]
    return args + ["--package", f"{name}={root}"]


def generate(config, name, root, out, families):
    subprocess.run(
        [config["codegen"], *package_arguments(config, name, root), "--generate", name,
         "--emit", ",".join(families), "--output", str(out)],
        check=True)


def compile_command(config, family, out, source, action):
    """The compiler run for one generated source, as the family's target compiles its own."""
    setup = config["families"][family]
    cpp = not source.endswith(".c")
    command = [config["cxx" if cpp else "cc"], *shlex.split(config["cxx_flags" if cpp else "c_flags"])]
    if source.endswith(".hpp"):
        command += ["-x", "c++"]
    command += [f"-D{d}" for d in setup["definitions"]]
    # the small package's own generated headers first, then the target's
    command += [f"-I{out / d}" for d, _ in FAMILY_SOURCES.values()]
    command += [f"-I{d}" for d in setup["include_dirs"]]
    return command + action + [source]


def family_sources(out, family):
    directory, pattern = FAMILY_SOURCES[family]
    sources = sorted(str(p) for p in (out / directory).glob(pattern))
    if not sources:
        sys.exit(f"no {family} sources generated below {out / directory}")
    return sources


def run_all(jobs):
    """Runs the commands in parallel; returns their outputs, failing on any error."""
    def run(command):
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(" ".join(command) + "\n" + result.stderr[-3000:])
        return result.stdout
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        return list(pool.map(run, jobs))


# --- names that break the generated code -------------------------------------------

MEMBER_SHAPE = re.compile(r"[a-z][a-z0-9_]*")
TYPE_SHAPE = re.compile(r"[A-Z][A-Za-z0-9_]*")


def usable(name):
    """Whether the definition format lets a name through at all."""
    return "__" not in name and not name.endswith("_")


def collect_macros(config, out):
    """Macro names per family: {family: set of names}, from every generated translation unit."""
    jobs, owners = [], []
    for family in FAMILY_SOURCES:
        for source in family_sources(out, family):
            jobs.append(compile_command(config, family, out, source, ["-dM", "-E"]))
            owners.append(family)
    macros = {family: set() for family in FAMILY_SOURCES}
    for family, listing in zip(owners, run_all(jobs)):
        for line in listing.splitlines():
            match = re.match(r"#define (\w+)", line)
            if match:
                macros[family].add(match.group(1))
    return macros


PACKAGE_SHAPE = re.compile(r"[a-z][A-Za-z0-9_]*")
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
# string and character literals, whose words are not names
LITERAL = re.compile(r"\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'")
PROBE_ERROR = re.compile(r"^[^:]*probe\.cpp:(\d+):\d+: error:", re.M)


def run_probe(command, probe, lines, after):
    """Compiles `probe` with `lines` appended after its first `after` lines;
    returns the lines (1 for the first of `lines`) that the compiler refuses."""
    with open(probe, "a") as f:
        f.write("\n".join(lines) + "\n")
    result = subprocess.run(command, capture_output=True, text=True)
    return {int(n) - after for n in PROBE_ERROR.findall(result.stderr)}


def global_conflicts(config, out, excluded):
    """Names that a package's C++ namespace cannot take in the families that
    open it, as the compiler decides.

    Per family of C++ support (whose units include the classes' headers), a
    unit that includes every header its generated sources include is
    preprocessed; each identifier in it with the shape of a package name is
    a candidate (what does not occur there, they cannot declare). The
    compiler tries each as `namespace NAME {}` after those headers: it
    refuses the names they declare at global scope as anything but a
    namespace (types, typedefs, functions, variables, enumerators). A
    namespace of the headers (`namespace alias = ::NAME;` compiles) or one
    the generated code opens can be reopened, so whether it breaks the code
    depends on what the code writes inside it: a package of that name is
    generated and its C++ compiled. Returns the names declared at global
    scope, the namespaces whose package does not compile, the candidates
    that break nothing, and the namespaces whose package compiles."""
    keywords = set(CPP_KEYWORDS) | set(C_KEYWORDS)
    sources = {family: family_sources(out, family) for family in NAMESPACE_UNITS}

    def probe(family):
        with tempfile.TemporaryDirectory() as tmp:
            includes = dict.fromkeys(line for source in sources[family]
                                     for line in Path(source).read_text().splitlines()
                                     if line.startswith("#include"))
            path = Path(tmp) / "probe.cpp"
            path.write_text("".join(f"{line}\n" for line in includes))
            listing = run_all([compile_command(config, family, out, str(path), ["-E", "-P"])])[0]
            text = LITERAL.sub(" ", listing)
            names = sorted({n for n in IDENTIFIER.findall(text)
                            if PACKAGE_SHAPE.fullmatch(n) and usable(n) and n not in keywords | excluded})
            opened = sorted({n for n in re.findall(r"\bnamespace[ \t]+(\w+)", text) if n in names})
            # the aliases first: each namespace line declares its name
            lines = [f"namespace probe_alias_{i} = ::{n};" for i, n in enumerate(opened)] + \
                    [f"namespace {n} {{}}" for n in names]
            refused = run_probe(compile_command(config, family, out, str(path),
                                                ["-fsyntax-only", "-fmax-errors=0", "-w"]), path, lines,
                                len(includes))
        namespaces = {n for i, n in enumerate(opened, start=1) if i not in refused}
        conflicts = {names[i - 1 - len(opened)] for i in refused if i > len(opened)}
        return set(names), conflicts, namespaces

    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        results = list(pool.map(probe, NAMESPACE_UNITS))
    candidates = set().union(*(n for n, _, _ in results))
    conflicts = set().union(*(c for _, c, _ in results))
    namespaces = set().union(*(n for _, _, n in results))
    # the namespaces the generated code opens (the package's own aside)
    for source in (source for family in NAMESPACE_UNITS for source in sources[family]):
        for match in re.finditer(r"^namespace[ \t]+([\w:]+)", Path(source).read_text(), re.M):
            namespaces |= {n for n in match.group(1).split("::") if PACKAGE_SHAPE.fullmatch(n) and usable(n)}
    namespaces = sorted(namespaces - excluded - keywords - conflicts)
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        whole = dict(zip(namespaces, pool.map(lambda n: package_compiles(config, n), namespaces)))
    broken = {n for n, compiles in whole.items() if not compiles}
    return conflicts, broken, candidates - conflicts - broken, sorted(n for n, compiles in whole.items() if compiles)


# The name the small package is generated under before it is renamed: the
# generator may refuse the name being tried.
PLACEHOLDER = "zzprobe"


def generate_renamed(config, name, out):
    """Writes below `out` the C++ families' sources of the small package as
    the generator writes them under the package name `name`: generated under
    PLACEHOLDER, which is then replaced in every path and text (as written
    and in capitals, as include guards have it). Only the order of includes
    can differ from the generator's own (it sorts them by path)."""
    with tempfile.TemporaryDirectory() as tmp:
        root, written = Path(tmp) / PLACEHOLDER, Path(tmp) / "out"
        write_package(root, NAMESPACE_PACKAGE)
        generate(config, PLACEHOLDER, root, written, NAMESPACE_FAMILIES)
        for path in sorted(p for p in written.rglob("*") if p.is_file()):
            relative = str(path.relative_to(written)).replace(PLACEHOLDER, name)
            text = path.read_text().replace(PLACEHOLDER, name).replace(PLACEHOLDER.upper(), name.upper())
            (out / relative).parent.mkdir(parents=True, exist_ok=True)
            (out / relative).write_text(text)


def package_compiles(config, name):
    """Whether the C++ support's units of a small package (which include the
    classes' headers), generated under the package name `name`, compile;
    stops at the first that does not."""
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / "out"
        generate_renamed(config, name, out)
        jobs = [compile_command(config, family, out, source, ["-fsyntax-only"])
                for family in NAMESPACE_UNITS for source in family_sources(out, family)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            runs = [pool.submit(subprocess.run, job, capture_output=True) for job in jobs]
            for run in concurrent.futures.as_completed(runs):
                if run.result().returncode != 0:
                    for other in runs:
                        other.cancel()
                    return False
        return True


def check_renaming(config):
    """The renamed sources are those the generator writes under the name
    itself (for a name it accepts), but for the order of their includes."""
    with tempfile.TemporaryDirectory() as tmp:
        direct, renamed = Path(tmp) / "direct", Path(tmp) / "renamed"
        write_package(Path(tmp) / "probe_ns", NAMESPACE_PACKAGE)
        generate(config, "probe_ns", Path(tmp) / "probe_ns", direct, NAMESPACE_FAMILIES)
        generate_renamed(config, "probe_ns", renamed)
        def read(top):
            files = {}
            for path in (p for p in top.rglob("*") if p.is_file()):
                lines = path.read_text().splitlines()
                files[str(path.relative_to(top))] = (sorted(l for l in lines if l.startswith("#include")),
                                                     [l for l in lines if not l.startswith("#include")])
            return files
        if read(direct) != read(renamed):
            sys.exit("the renamed package differs from the one generated under its name: the check is broken")


def python_modules(config, out):
    """Modules a package cannot be named after: what the generated Python imports
    (but the packages themselves), the built-in modules, and the modules the
    interpreter has loaded before it runs anything."""
    imported = set()
    for source in (out / "rosidl_generator_py").glob("**/*.py"):
        for match in re.finditer(r"^\s*(?:import|from)\s+(\w+)", source.read_text(), re.M):
            imported.add(match.group(1))
    startup = subprocess.run(
        [config["python"], "-I", "-c", "import sys; print(' '.join(sys.builtin_module_names)); "
                                       "print(' '.join(m.split('.')[0] for m in sys.modules))"],
        capture_output=True, text=True, check=True).stdout.split()
    return (imported - OWN_PACKAGES) | set(startup)


def refusals(config, kind, names):
    """The names among `names` that the generator accepts as a `kind` name
    ("member", "type" or "package"), each tried on a small tree of its own."""
    def accepted(name):
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp) / "pkg"
            package, interface, member = "probe_pkg", "Probe", "a"
            if kind == "member":
                member = name
            elif kind == "type":
                interface = name
            else:
                package = name
            write_package(root, {f"msg/{interface}.msg": f"int32 {member}\n"})
            result = subprocess.run(
                [config["codegen"], "--package", f"{package}={root}", "--generate", package,
                 "--emit", "rosidl_generator_c", "--list"],
                capture_output=True, text=True)
            expected = {
                "member": f"{root}/msg/{interface}.msg:1: field name '{name}'",
                "type": f"{root}/msg/{interface}.msg:1: interface name '{name}'",
                "package": f"package name '{name}'",
            }[kind]
            return result.returncode == 0 or expected not in result.stderr
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        return sorted(n for n, bad in zip(names, pool.map(accepted, names)) if bad)


def check_reserved(config):
    with tempfile.TemporaryDirectory() as tmp:
        root, out = Path(tmp) / "probe_pkg", Path(tmp) / "out"
        write_package(root, PROBE_PACKAGE)
        generate(config, "probe_pkg", root, out, [*FAMILY_SOURCES, "python_classes"])
        macros = collect_macros(config, out)
        modules = python_modules(config, out)
        check_renaming(config)
        declared, namespaces, harmless, reopened = global_conflicts(
            config, out, set().union(*macros.values()) | OWN_PACKAGES)

    every_macro = set().union(*macros.values())
    type_macros = set().union(*(macros[f] for f in TYPE_NAME_FAMILIES))
    python_keywords = set(keyword.kwlist)
    keywords = set(C_KEYWORDS) | set(CPP_KEYWORDS) | python_keywords

    lowercase = lambda names: {n for n in names if MEMBER_SHAPE.fullmatch(n) and usable(n)}
    type_shaped = lambda names: {n for n in names if TYPE_SHAPE.fullmatch(n) and usable(n)}
    # A class template is named after its message with "_" appended: a macro
    # "X_" breaks the message X.
    templates = {n[:-1] for n in type_macros if n.endswith("_") and TYPE_SHAPE.fullmatch(n[:-1]) and usable(n[:-1])}

    names = {
        "member": sorted(lowercase(every_macro | keywords)),
        "type": sorted(type_shaped(type_macros | python_keywords) | templates),
        "package": sorted(lowercase(every_macro | keywords | modules) | declared | namespaces),
    }
    print(f"package names the C++ namespace cannot take: {len(declared)} declared at global scope by the "
          f"headers, {len(namespaces)} namespaces whose package does not compile ({' '.join(sorted(namespaces))})")
    # the collection itself must have worked: a few names every toolchain has
    for kind, must in (("member", "errno"), ("member", "async"), ("type", "NULL"), ("package", "array"),
                       ("package", "int32_t"), ("package", "msg")):
        if must not in names[kind]:
            sys.exit(f"the collection found no {kind} name '{must}': it is broken")

    failed = False
    for kind, candidates in names.items():
        missed = refusals(config, kind, candidates)
        print(f"{kind} names: {len(candidates)} that break the generated code, {len(missed)} accepted")
        if missed:
            failed = True
            print(f"  accepted although they break the generated code: {' '.join(missed)}")
    # the converse: names the C++ namespace can take (a namespace of the
    # headers whose package compiles, a name declared only within other
    # namespaces) stay accepted unless refused for another reason
    fine = sorted((harmless | set(reopened)) - set(names["package"]))
    refused = refused_in_one_run(config, fine)
    print(f"package names the C++ namespace can take: {len(fine)}, among them the reopened namespaces "
          f"{' '.join(reopened)}; {'all accepted' if not refused else 'refused: ' + refused}")
    return 1 if failed or refused else 0


def refused_in_one_run(config, names):
    """The generator's refusal when one run is given every name in `names` as
    a package of one message, or "" when it accepts them all."""
    if not names:
        return ""
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp) / "pkg"
        write_package(root, {"msg/Probe.msg": "int32 a\n"})
        arguments = [argument for name in names for argument in ("--package", f"{name}={root}")]
        result = subprocess.run(
            [config["codegen"], *arguments, "--generate", names[0], "--emit", "rosidl_generator_c", "--list"],
            capture_output=True, text=True)
        return "" if result.returncode == 0 else result.stderr.strip()


# --- names that look risky but are accepted ---------------------------------------

def check_accepted(config):
    with tempfile.TemporaryDirectory() as tmp:
        root, out = Path(tmp) / "risky_names", Path(tmp) / "out"
        write_package(root, ACCEPTED_PACKAGE)
        generate(config, "risky_names", root, out, [*FAMILY_SOURCES, "python_classes"])
        jobs = [compile_command(config, family, out, source, ["-fsyntax-only"])
                for family in FAMILY_SOURCES for source in family_sources(out, family)]
        try:
            run_all(jobs)
        except RuntimeError as error:
            print(f"a generated source does not compile:\n{error}")
            return 1
        print(f"{len(jobs)} generated sources compile")
        script = """
import importlib
import risky_names.action
import risky_names.msg
import risky_names.srv
count = 0
for kind in ('msg', 'srv', 'action'):
    module = importlib.import_module('risky_names.' + kind)
    for name in dir(module):
        cls = getattr(module, name)
        if isinstance(cls, type):
            a, b = cls(), cls()
            assert a == b and repr(a), name
            for member in cls.__slots__:
                getattr(a, member)
            count += 1
assert count == 13, count
m = risky_names.msg.Risky()
assert m.array == 0 and m.self == 0 and m.data.typecode == 'd' and m.std == risky_names.msg.Type()
print(count, 'Python classes import')
"""
        path = os.pathsep.join([str(out / "rosidl_generator_py"), *config["python_path"]])
        result = subprocess.run([config["python"], "-c", script], env={**os.environ, "PYTHONPATH": path})
        return result.returncode


def main():
    config = read_config(sys.argv[1])
    mode = sys.argv[2]
    sys.exit({"reserved": check_reserved, "accepted": check_accepted}[mode](config))


if __name__ == "__main__":
    main()
