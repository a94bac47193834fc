// A control, below the application.
#pragma once
