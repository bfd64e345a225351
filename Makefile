# Makefile: the entry points. The builds themselves are CMake's (folders under build/).
#
#   make test   install what is missing, build posix, posix-asan and win32, run every suite
#   make sdk    build posix and win32 and install each as a host takes it in, into out/sdk/
#   make demo   build the demo host in build/posix and run it into out/
#   make bench  install the peer libraries, build bench/ in build/bench and print our times beside theirs
#   make fuzz   install clang, build the fuzz targets in build/fuzz and run each for a bounded time

.PHONY: test sdk demo bench fuzz

test:
	@bash tools/test.sh

sdk:
	@bash tools/sdk.sh

demo:
	@bash tools/demo.sh

bench:
	@bash tools/bench.sh

fuzz:
	@bash tools/fuzz.sh
