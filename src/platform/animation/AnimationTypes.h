// Registration of the animation module's content types and its clip and controller asset loaders.
#pragma once

namespace sky {

class TypeRegistry;

/// Registers ClipPlayer, StateMachinePlayer, ClipSlot, AnimationState, the AnimationController asset (a JSON
/// asset file whose states name ".clip" assets) and the loader of ".clip" files.
void registerAnimationTypes(TypeRegistry& r);

}  // namespace sky
