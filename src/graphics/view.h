#pragma once

// The camera.
void SetDefaultView();
