// Memory of a process and all its descendants, counted two ways:
//   distinct: physical pages mapped by any process of the tree, each page once (from
//             /proc/PID/pagemap, which gives page frame numbers only to root);
//   pss:      the sum of the processes' proportional set sizes.
// Prints "processes=N distinct_kib=D pss_kib=P". Usage: tree_memory PID
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::uint64_t page_present = 1ULL << 63;
constexpr std::uint64_t frame_mask = (1ULL << 55) - 1;

std::map<int, int> parents_of_all_processes() {
    std::map<int, int> parents;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return parents;
    }
    while (dirent* entry = readdir(proc)) {
        int pid = 0;
        const std::string_view name(entry->d_name);
        if (std::from_chars(name.data(), name.data() + name.size(), pid).ec != std::errc{}) {
            continue;
        }
        std::ifstream stat("/proc/" + std::string(name) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // The command name may hold spaces and parentheses: the fields follow the last ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string state;
        int parent = 0;
        rest >> state >> parent;
        parents[pid] = parent;
    }
    closedir(proc);
    return parents;
}

std::vector<int> tree_of(int root) {
    const auto parents = parents_of_all_processes();
    std::vector<int> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [pid, parent] : parents) {
            if (parent == tree[i]) {
                tree.push_back(pid);
            }
        }
    }
    return tree;
}

long pss_kib(int pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        if (line.compare(0, 4, "Pss:") == 0) {
            return std::stol(line.substr(4));
        }
    }
    return 0;
}

// Adds the frames of every resident page of `pid`. Only mappings with resident pages are
// read: browsers reserve terabytes of address space they never touch.
void add_frames(int pid, std::unordered_set<std::uint64_t>& frames) {
    const std::string base = "/proc/" + std::to_string(pid);
    const int pagemap = open((base + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC);
    if (pagemap < 0) {
        return;
    }
    const long page = sysconf(_SC_PAGESIZE);
    std::ifstream smaps(base + "/smaps");
    std::string line;
    std::uint64_t start = 0, end = 0;
    std::vector<std::uint64_t> entries;
    while (std::getline(smaps, line)) {
        if (line.empty()) {
            continue;
        }
        if (line.compare(0, 4, "Rss:") == 0) {
            if (std::stol(line.substr(4)) == 0) {
                continue;
            }
            for (std::uint64_t at = start; at < end;) {
                const std::uint64_t count = std::min<std::uint64_t>((end - at) / page, 4096);
                entries.resize(count);
                const auto offset = static_cast<off_t>(at / page * sizeof(std::uint64_t));
                const ssize_t got =
                    pread(pagemap, entries.data(), count * sizeof(std::uint64_t), offset);
                if (got <= 0) {
                    break;
                }
                for (std::size_t i = 0; i < static_cast<std::size_t>(got) / sizeof(std::uint64_t);
                     ++i) {
                    if ((entries[i] & page_present) && (entries[i] & frame_mask) != 0) {
                        frames.insert(entries[i] & frame_mask);
                    }
                }
                at += count * page;
            }
            continue;
        }
        // A mapping's header line starts with "START-END "; field lines start with a name.
        const auto dash = line.find('-');
        const auto space = line.find(' ');
        if (dash != std::string::npos && space != std::string::npos && dash < space &&
            line.find(':') > space) {
            std::from_chars(line.data(), line.data() + dash, start, 16);
            std::from_chars(line.data() + dash + 1, line.data() + space, end, 16);
        }
    }
    close(pagemap);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tree_memory PID\n");
        return 2;
    }
    const std::vector<int> tree = tree_of(std::stoi(argv[1]));
    std::unordered_set<std::uint64_t> frames;
    long pss = 0;
    for (int pid : tree) {
        add_frames(pid, frames);
        pss += pss_kib(pid);
    }
    const long page_kib = sysconf(_SC_PAGESIZE) / 1024;
    std::printf("processes=%zu distinct_kib=%ld pss_kib=%ld\n", tree.size(),
                static_cast<long>(frames.size()) * page_kib, pss);
    return 0;
}
