#pragma once
// The standard self-describing paper names IPP and CUPS users know
// (class_name_WIDTHxHEIGHTunit), given to the model's papers by their size; a paper
// with no standard size gets a custom_ name made from its own name and size.
#include <string>
#include <string_view>
#include <vector>

namespace m3print {

struct PaperSize {
    std::string_view model_name;  // the model file's name, for the custom_ name
    double width_mm = 0;
    double height_mm = 0;
};

// One name per paper, in the order given. A standard size goes to the first paper that
// has it; later papers of the same size get custom_ names, so every name is distinct.
std::vector<std::string> standard_paper_names(const std::vector<PaperSize>& papers);

}  // namespace m3print
