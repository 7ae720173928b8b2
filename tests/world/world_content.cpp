// The content builder's world writer and venue builder, compiled into the
// world tests.
#include "content_files.cpp"
#include "object_file_writer.cpp"
#include "venue_builder.cpp"
#include "world_writer.cpp"
