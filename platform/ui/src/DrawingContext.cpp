// The drawing context over QPainter; filled in by the drawing layer.
#include "platform/ui/MulDiv.h"
