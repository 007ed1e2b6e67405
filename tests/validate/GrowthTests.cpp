#include "checks/ResourceUsage.hpp"

#include <Bench/ProcessResources.hpp>

#include <TestNames.hpp>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Validate::ResourceUsage;

namespace {

// Five samples of 1000 cycles in four segments, each measure starting from `base` and growing by
// `perSegment`.
Validate::UsageSamples Grown(std::int64_t ResourceUsage::*measure,
                             const std::vector<std::int64_t>& perSegment) {
    Validate::UsageSamples usage;
    ResourceUsage sample;
    sample.heapBlocks = 20;
    sample.heapBytes = 100000;
    sample.openFiles = 5;
    sample.mappedRegions = 500;
    sample.threads = 1;
    usage.samples.push_back(sample);
    usage.cyclesBefore.push_back(0);
    int cycles = 0;
    for (const std::int64_t growth : perSegment) {
        sample.*measure += growth;
        cycles += 250;
        usage.samples.push_back(sample);
        usage.cyclesBefore.push_back(cycles);
    }
    return usage;
}

// `text` with the counts named as this system names them ("open handles" for "open files" on Windows).
std::string InThisSystemsWords(std::string text) {
    for (const auto& [posix, own] :
         {std::pair{"open files", Bench::ProcessResources::OpenFilesName()},
          std::pair{"mapped regions", Bench::ProcessResources::MappedRegionsName()}})
        if (text.starts_with(posix))
            text.replace(0, std::string(posix).size(), own);
    return text;
}

// A block, a file, a region or a thread more in every segment is the module's; growth that stops is not. A
// sanitized validator judges no regions, which its runtime maps of its own.
struct Growing {
    const char* what;
    std::int64_t ResourceUsage::*measure;
    std::vector<std::int64_t> perSegment;
    const char* grown; // nullptr: no growth reported
};

const Growing growings[] = {
    {"a heap block now and then",
     &ResourceUsage::heapBlocks,
     {1, 1, 1, 1},
     "heap blocks 20 → 21 → 22 → 23 → 24"},
    {"a file a load",
     &ResourceUsage::openFiles,
     {250, 250, 250, 250},
     "open files 5 → 255 → 505 → 755 → 1005"},
    {"a region a load",
     &ResourceUsage::mappedRegions,
     {250, 250, 250, 250},
     "mapped regions 500 → 750 → 1000 → 1250 → 1500"},
    {"a region now and then",
     &ResourceUsage::mappedRegions,
     {5, 1, 3, 1},
     "mapped regions 500 → 505 → 506 → 509 → 510"},
    {"threads that stop growing", &ResourceUsage::threads, {3, 0, 0, 0}, nullptr},
};

class ValidateGrowthCase : public testing::TestWithParam<Growing> {};

TEST_P(ValidateGrowthCase, WhatGrowsInEverySegment) {
    const Growing& each = GetParam();
    const std::optional<std::string> grown = Validate::Growth(Grown(each.measure, each.perSegment));
    if (each.grown == nullptr ||
        (each.measure == &ResourceUsage::mappedRegions && !Validate::MappedRegionsJudged))
        EXPECT_FALSE(grown) << *grown;
    else
        EXPECT_EQ(grown.value_or("nothing"), InThisSystemsWords(each.grown));
}

INSTANTIATE_TEST_SUITE_P(, ValidateGrowthCase, testing::ValuesIn(growings),
                         TestNames::ByMember<&Growing::what>());

} // namespace
