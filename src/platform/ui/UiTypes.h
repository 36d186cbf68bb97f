// Registration of the user-interface component types with the type registry.
#pragma once

namespace sky {

class TypeRegistry;

/// Registers Canvas, RectBox, Image, Text, Button and Slider with their authored fields.
void registerUiTypes(TypeRegistry& r);

}  // namespace sky
