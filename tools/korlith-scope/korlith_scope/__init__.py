"""korlith-scope: captures, measures and plots the Korlith converter's report lines."""

# The release of the project it ships with (CMakeLists.txt's project version).
__version__ = "0.1.0"
