// The validator's growth checks trust these counts: a file a module leaves open must show as one more, on
// every system, also when it sits above a file closed before it.
#include <Bench/ProcessResources.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::ProcessResources;

std::FILE* OpenTempFile(const std::string& name) {
    std::FILE* file = std::fopen((testing::TempDir() + "process_resources_" + name).c_str(), "wb");
    EXPECT_NE(file, nullptr) << name;
    return file;
}

TEST(ProcessResources, CountsEachOpenFileAlsoAboveAClosedOne) {
    const std::int64_t before = ProcessResources::Measure().openFiles;
    std::vector<std::FILE*> files;
    for (const char* name : {"a", "b", "c"})
        files.push_back(OpenTempFile(name));
    EXPECT_EQ(ProcessResources::Measure().openFiles, before + 3) << ProcessResources::OpenFilesName();

    std::fclose(files[1]);
    EXPECT_EQ(ProcessResources::Measure().openFiles, before + 2) << "the third file above the closed second";

    std::fclose(files[0]);
    std::fclose(files[2]);
    EXPECT_EQ(ProcessResources::Measure().openFiles, before);
}

} // namespace
