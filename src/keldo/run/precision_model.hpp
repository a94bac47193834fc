// PrecisionModel: which coefficient set a conversion run reads.
#pragma once

namespace keldo {

enum class PrecisionModel { High, Low };

}  // namespace keldo
