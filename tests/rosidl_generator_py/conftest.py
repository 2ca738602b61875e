import pyconv_harness  # noqa: F401  (puts the Python classes on sys.path)
