#include "shell/config.h"

namespace shell::config {

const Content& content() {
    static const Content values;
    return values;
}

const Build& build() {
    static const Build values;
    return values;
}

}  // namespace shell::config
