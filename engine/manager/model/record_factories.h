// Makes the model's record classes known to CreateRecordOfType.
#pragma once

namespace kestrune::engine {

bool RegisterRecordClasses();

// A static library gives up only the files that something refers to, so the registration is set
// off from here and not from its own file.
inline const bool RECORD_CLASSES_REGISTERED = RegisterRecordClasses();

}  // namespace kestrune::engine
