#include "mem_value.h"

namespace rt {

Number Number::whole(double v) {
    Number n;
    n.value = v;
    n.width = (v < -999999999.0 || v > 999999999.0) ? 20 : 10;
    n.decimals = 0;
    return n;
}

}  // namespace rt
