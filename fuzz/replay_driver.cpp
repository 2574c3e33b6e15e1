// Runs a fuzz target's entry point once on every file named on the command
// line (a folder stands for the files in it), the way libFuzzer replays a
// corpus, so the sanitizer build of the tests can replay the corpora without
// a fuzzing compiler. Exits non-zero when a file cannot be read; a sanitizer
// report ends the process on its own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool replay_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "Could not read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    // libFuzzer never hands over a null pointer, not even for an empty input.
    static const std::uint8_t empty = 0;
    const auto* data = bytes.empty() ? &empty : reinterpret_cast<const std::uint8_t*>(bytes.data());
    LLVMFuzzerTestOneInput(data, bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t replayed = 0;
    bool all_read = true;
    for (int index = 1; index < argc; ++index) {
        const std::filesystem::path named(argv[index]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(named)) {
            for (const auto& entry : std::filesystem::directory_iterator(named)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
        } else {
            files.push_back(named);
        }
        for (const auto& file : files) {
            all_read = replay_file(file) && all_read;
            ++replayed;
        }
    }
    std::printf("replayed %zu inputs\n", replayed);
    return all_read && replayed > 0 ? 0 : 1;
}
