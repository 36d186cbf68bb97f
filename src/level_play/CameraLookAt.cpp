#include "level_play/CameraLookAt.h"
