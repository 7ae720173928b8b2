// Whether drivers and passengers are shown animated; the figures of a car are
// freed while it is off.
#pragma once

extern int DriverAnimationsOn;
