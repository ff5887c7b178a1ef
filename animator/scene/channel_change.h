#pragma once

struct Channel;
struct Element;

// Per-kind notifiers of a channel change: each posts the change codes that
// make views, dialogs and dependent data follow. A null channel stands for
// a change of the element as a whole.
void ChannelChange_Camera(Element* camera, Channel* channel);
void ChannelChange_Light(Element* light, Channel* channel);
void ChannelChange_Stage(Element* stage, Channel* channel);
void ChannelChange_Group(Element* group, Channel* channel);
void ChannelChange_Effector(Element* effector, Channel* channel);
void ChannelChange_IKHandle(Element* handle, Channel* channel);
void ChannelChange_World(Element* world, Channel* channel);
void ChannelChange_Material(Element* material, Channel* channel);
void ChannelChange_ModelFile(Element* modelFile, Channel* channel);
// Channels of group number 2 of groups and materials.
void ChannelChange_MaterialGroup(Element* element, Channel* channel);

// Dispatches to the notifier of the element's kind; smoke and forces post
// code 12 for their dialog. Kinds without a notifier do nothing.
void ChannelChange_Notify(Element* element, Channel* channel);
