#include "PreviewFixture.h"
