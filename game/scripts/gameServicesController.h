// gameServicesController: the game-services module. It holds nothing and
// offers nothing: no module of the game uses a game-services object, and
// including this header yields no value. It stands so that the module
// exists where a reader looks for it.
#pragma once
