// The floor of the case import and the refresh: a bare DOM parse of the file with nlohmann-json,
// the least work a reader of the case file must do. It prints the number of top-level members.
// The comparison script times the import and the refresh against this program.
//
//   floor_json FILE.json
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor_json FILE.json\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "floor_json: cannot open %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        nlohmann::json doc = nlohmann::json::parse(text.str());
        std::printf("%zu members\n", doc.size());
    } catch (const nlohmann::json::exception& e) {
        std::fprintf(stderr, "floor_json: %s\n", e.what());
        return 1;
    }
    return 0;
}
