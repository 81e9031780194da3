// Build-time tool: writes the program's icon into a hicolor icon theme folder, one PNG per
// size, for installing.
//   make_icons DIRECTORY  ->  DIRECTORY/16x16/apps/ardeko.png ... 256x256/apps/ardeko.png
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/windows/canvas.h"
#include "resources/bitmaps.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("Usage: make_icons DIRECTORY\n", stderr);
        return 2;
    }
    for (int size : ardeko::kArdekoIconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / name / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string file = (folder / "ardeko.png").string();
        if (error || !ardeko::platform::saveBitmapAsPng(ardeko::ardekoIcon(size), file)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
