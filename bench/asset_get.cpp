// Time of one `get` of each built-in entry: the program's own table, decompressed per call as
// the shell serves it. Prints "KEY stored_bytes plain_bytes median_us p99_us" per entry.
#include "application_description.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main() {
    const shell::ApplicationDescription description = assistant::build_application_description();
    constexpr int calls = 20000;
    for (const auto& [key, stored] : description.assets->iter()) {
        std::size_t plain = 0;
        std::vector<double> micros;
        micros.reserve(calls);
        for (int i = 0; i < calls + calls / 10; ++i) { // the first tenth warms caches up
            const auto start = std::chrono::steady_clock::now();
            const auto bytes = description.assets->get(key);
            const auto spent = std::chrono::steady_clock::now() - start;
            plain = bytes ? bytes->size() : 0;
            if (i >= calls / 10) {
                micros.push_back(std::chrono::duration<double, std::micro>(spent).count());
            }
        }
        std::sort(micros.begin(), micros.end());
        std::printf("%s %zu %zu %.2f %.2f\n", std::string(key).c_str(), stored.size(), plain,
                    micros[micros.size() / 2], micros[micros.size() * 99 / 100]);
    }
    return 0;
}
