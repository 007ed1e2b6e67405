// The page's files, compiled into the program from hostbench/server/assets.
#pragma once

#include <cstddef>
#include <span>

namespace Server {

struct PageAsset {
    const char* path;        // "/index.html"
    const char* contentType; // "text/html; charset=utf-8"
    const unsigned char* bytes;
    std::size_t size;
};

std::span<const PageAsset> PageAssets();

} // namespace Server
