#pragma once
// The OpenGL engine's window contexts as the plug-in host's GL views reach
// them (animator/plugin_host/api/gl_window_context_services.h), installed by
// the program at start-up.
void GL_InstallWindowContextService();
