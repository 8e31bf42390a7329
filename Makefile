# Shortcuts for the scripts, which are what the README's commands call.
.PHONY: run test build bench package clean

build:
	@bash scripts/build.sh build

run:
	@bash scripts/run.sh

test:
	@bash scripts/test.sh

bench:
	@bash scripts/bench.sh

package:
	@bash scripts/package.sh

clean:
	rm -rf build build-asan build-package
