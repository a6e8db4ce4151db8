#pragma once
// The display list as JSON, for tests and tools: frame, scene, open alerts and
// the stage with every object's kind, file or text, geometry and children.
#include <nlohmann/json.hpp>

namespace eng {

class Runtime;
class Object;

nlohmann::json dumpObject(const Object& object);
nlohmann::json dumpState(Runtime& runtime);

}  // namespace eng
