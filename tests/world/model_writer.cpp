// The world tests write venues with object-file models (the start gantry):
// the content builder's model writer, set as the world writer's.
#include "object_file_writer.cpp"
#include "world_writer.h"

static const bool ModelWriterSet = (WorldModelWriter = WriteModelRecord, true);
