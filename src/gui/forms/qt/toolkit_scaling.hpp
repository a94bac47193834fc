// Whether Qt scales the windows by a device pixel ratio of its own.
//
// On a desktop set to another resolution (Xft.dpi 144, say), Qt would by
// itself multiply every window's position and size, the form's outer size
// and place among them, by resolution / 96. A form grows its controls and
// font by its own scaling rule instead (design_scaling.hpp) and keeps its
// stored place and outer size, so the program turns Qt's scaling off before
// the toolkit starts -- unless the user asked for a scaling through Qt's own
// variables, which then stands.
#pragma once

namespace keldo::forms {

// Call before the QApplication is created.
void LeaveScalingToTheForms();

}  // namespace keldo::forms
