# Makefile: the entry points. The builds themselves are CMake's (folders under build/).
#
#   make test   install what is missing, build posix, posix-asan and win32, run every suite
#   make demo   build the demo host in build/posix and run it into out/
#   make bench  install the peer libraries, build bench/ in build/bench and print our times beside theirs

.PHONY: test demo bench

test:
	@bash tools/test.sh

demo:
	@bash tools/demo.sh

bench:
	@bash tools/bench.sh
