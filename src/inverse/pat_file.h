#pragma once

#include "inverse/export_file.h"
#include "inverse/model_view.h"

namespace lumivo {

/// The ".pat" file of a definition, whose wells are the adjusted solutions of its models.
class PatFile {
 public:
  PatFile(Reactor& reactor, std::string_view root);

  /// Speciates and appends the model's solutions, and writes its own model file.
  void write_pat_model(const ModelView& view);

 private:
  Reactor& reactor_;
  ExportFile file_;
  std::string model_root_;
  int count_pat_models_ = 0;
  int count_pat_wells_ = 0;
};

}  // namespace lumivo
