#include "level_play/ParallaxingClouds.h"
