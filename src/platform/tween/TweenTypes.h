// Registration of the tween module's content types.
#pragma once

namespace sky {

class TypeRegistry;

/// Registers TweenList and its AuthoredTween records.
void registerTweenTypes(TypeRegistry& r);

}  // namespace sky
