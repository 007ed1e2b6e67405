// Loading a project file of 100,000 layers, listed from the highest index down: the bench checks each name
// and index against all others and keeps the attributes in index order. Not a target: the figure tells what a
// user's large project costs the bench (docs/bench.md).
//   LoadProjectFile/100000
#include "Measured.hpp"

#include <Bench/ProjectFile.hpp>

#include <memory>
#include <stdexcept>
#include <string>

namespace Benchmarks {

namespace {

// Layers "Ebene N" with flags and groups, from the highest index down, as a person might have listed them.
std::string ReversedProjectFile(UInt32 layerCount) {
    std::string text = "{\n  \"layers\": [\n";
    for (UInt32 index = layerCount; index >= 1; --index) {
        const char* flags = index % 7 == 0 ? "[\"hidden\"]" : index % 11 == 0 ? "[\"locked\"]" : "[]";
        text += "    {\"index\": " + std::to_string(index) + ", \"name\": \"Ebene " + std::to_string(index) +
                "\", \"flags\": " + flags + ", \"group\": " + std::to_string(index % 9 + 1) + "}" +
                (index > 1 ? ",\n" : "\n");
    }
    return text + "  ]\n}\n";
}

class LoadProjectFile : public Measured {
public:
    explicit LoadProjectFile(UInt32 layerCount)
        : layerCount(layerCount), file(ReversedProjectFile(layerCount)) {}

    void Run() override {
        const Bench::Project project = Bench::ParseProject(file, "large.json");
        if (project.Layers().size() != layerCount)
            throw std::runtime_error("the project did not load every layer");
        benchmark::DoNotOptimize(project.Layers().data());
    }

private:
    UInt32 layerCount;
    std::string file;
};

} // namespace

void AddProjectFileBenchmarks(Registry& registry) {
    const UInt32 layerCount = 100000;
    registry.Add(Registration{.name = "LoadProjectFile/" + std::to_string(layerCount),
                              .make = [layerCount] { return std::make_unique<LoadProjectFile>(layerCount); },
                              .itemsPerRun = layerCount});
}

} // namespace Benchmarks
