// The content builder's world writer, venue builder and gantry model, for the tests'
// worlds (object-file models are written only where a test sets the model
// writer).
#include "../../content/content_files.cpp"
#include "../../content/venue_builder.cpp"
#include "../../content/world_writer.cpp"
#include "../../content/model_objects.cpp"
#include "../../content/venue_gantry.cpp"
