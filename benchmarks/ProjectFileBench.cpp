// Loading a project file of 100,000 layers, listed from the highest index down: the bench checks each name
// and index against all others and keeps the attributes in index order, in time that grows with the file, not
// with its square.
//   LoadProjectFile/100000
#include "Measured.hpp"

#include <Bench/LargeProject.hpp>
#include <Bench/ProjectFile.hpp>

#include <memory>
#include <stdexcept>
#include <string>

namespace Benchmarks {

namespace {

// The file as the bench saves it, with the layer list reversed.
std::string ReversedProjectFile(UInt32 layerCount) {
    const std::string saved = Bench::ProjectToJson(Bench::MakeLargeProject(layerCount, 0));
    const std::size_t open = saved.find("\"layers\": [") + 11;
    const std::size_t close = saved.find("\n  ],", open);
    std::string layers = saved.substr(open, close - open);
    std::string reversed;
    for (std::size_t end = layers.size(); end > 0;) {
        const std::size_t start = layers.rfind("\n    {", end - 1);
        std::string entry = layers.substr(start, end - start);
        if (entry.back() == ',')
            entry.pop_back();
        reversed += (reversed.empty() ? "" : ",") + entry;
        end = start;
    }
    return saved.substr(0, open) + reversed + saved.substr(close);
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
                              .itemsPerRun = layerCount,
                              .between = false,
                              .countInstructions = false,
                              .iterations = 0});
}

} // namespace Benchmarks
