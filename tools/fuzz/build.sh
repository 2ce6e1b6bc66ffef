#!/bin/sh
# Builds the reader fuzz drivers with clang's libFuzzer, ASan and UBSan into
# the folder given (default build-fuzz at the source root). Not part of the
# CMake build or CI.
set -e
cd "$(dirname "$0")/../.."
out=${1:-build-fuzz}
mkdir -p "$out"
readers="files/InputFileFormatbase.cpp files/NSxInputFile.cpp files/NevInputFile.cpp
         files/PL2ContinuousInputFile.cpp files/PL2SpikeInputFile.cpp files/PL2FileHandle.cpp
         files/PL2FileReader.cpp files/SpikeInputFile.cpp files/SpikeRecord.cpp"
for reader in nsx nev pl2; do
    clang++ -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I. $(pkg-config --cflags Qt5Core) $readers "tools/fuzz/fuzz_$reader.cpp" \
        $(pkg-config --libs Qt5Core) -o "$out/fuzz_$reader"
done
python3 tools/fuzz/make_seeds.py "$out/seeds"

# The merged-reading driver needs InputFileSet and the channel model it fills:
# the core library is built with clang and the fuzzer's instrumentation first.
cmake -S . -B "$out/core" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
    -DKIVO_BENCH=OFF -DBUILD_TESTING=OFF > /dev/null
cmake --build "$out/core" -j4 --target kivo_core
clang++ -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I. $(pkg-config --cflags Qt5Core Qt5Gui Qt5Concurrent Qt5Xml) tools/fuzz/fuzz_merge.cpp \
    "$out/core/libkivo_core.a" $(pkg-config --libs Qt5Core Qt5Gui Qt5Concurrent Qt5Xml) -larmadillo -lmatio \
    -o "$out/fuzz_merge"
