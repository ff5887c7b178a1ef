/*
 * Stands in for a drawing engine and turns each logged call into a name appended to one list, so a
 * test can count names or compare the whole sequence. State setters such as the backing store, the
 * clear colour and accumulation are kept in fields instead and leave no entry in the list. Tests
 * set the public switches before a frame to choose what the engine claims it can do. Nothing is
 * emptied between frames, so a test that draws more than once clears the lists itself.
 */
#pragma once
// A display engine double that records the frame-level calls a shading
// record makes (clears, lights, layers, scenes, backing store) in order.
#include <string>
#include <vector>

#include "animator/display/drawing/tests/recording_engine.h"

class FrameRecordingEngine : public drawer_test::RecordingEngine {
 public:
  void ClearAll() override { Log("ClearAll"); }
  bool CanRedisplay() override { return canRedisplay; }
  void RedisplayFrame() override { Log("RedisplayFrame"); }
  void SetBackingStore(bool on) override { backingStore = on; }
  bool HasBackingStore() override { return backingStore; }
  void SaveBackingStore() override { Log("SaveBackingStore"); }
  void RestoreBackingStore() override { Log("RestoreBackingStore"); }
  void SetClearColor(const Engine3D::Fcolor& c) override { clear = c; }
  Engine3D::Fcolor GetClearColor() override { return clear; }
  void SetBackgroundImageEnabled(bool on) override { Log(on ? "Background on" : "Background off"); }
  void SetBackgroundImage(const Engine3D::TriD_ImageRecord&) override { Log("SetBackgroundImage"); }
  void SetForegroundImageEnabled(bool on) override { Log(on ? "Foreground on" : "Foreground off"); }
  void SetForegroundImage(const Engine3D::TriD_ImageRecord&) override { Log("SetForegroundImage"); }
  void AddLight(Engine3D::TriD_LightRecord*) override { Log("AddLight"); }
  void SetLightEnabled(Engine3D::TriD_LightRecord*, bool on) override { Log(on ? "Light on" : "Light off"); }
  void SetAllLightsEnabled(bool on) override { Log(on ? "AllLights on" : "AllLights off"); }
  void RemoveAllLights() override { Log("RemoveAllLights"); }
  void ClearDepthStippled() override { Log("ClearDepthStippled"); }
  void SetCamera(const Engine3D::TriD_CameraRecord& c) override {
    camera = c;
    // The base's camera holds just the latest one; the copies kept here let a test compare the
    // camera of one pass with that of another.
    cameras.push_back(c);
    Log("SetCamera");
  }
  void MakeCurrent() override { Log("MakeCurrent"); }
  void BeginSceneClear() override { Log("BeginSceneClear"); }
  void EndSceneRead(bool save) override { Log(save ? "EndSceneRead saved" : "EndSceneRead"); }
  void EndScene() override { Log("EndScene"); }
  void BeginLightPasses() override { Log("BeginLightPasses"); }
  // An accumulation buffer while `hasAccumulation`; each pass logs its weight.
  void SetAccumulationEnabled(bool on, bool presentEachPass) override {
    // Without an accumulation buffer the request is dropped and IsAccumulationEnabled keeps
    // answering false, which is how a caller learns that the mode is not available.
    accumulating = on && hasAccumulation;
    presentingEachPass = presentEachPass;
  }
  bool IsAccumulationEnabled() override { return accumulating; }
  void ClearAccumBuffer() override { Log("ClearAccumBuffer"); }
  void AccumulateFrame(float weight) override {
    Log("AccumulateFrame");
    weights.push_back(weight);
  }
  void ReturnAccumulation() override { Log("ReturnAccumulation"); }
  // One light pass unless a test asks for more.
  bool NextLightPass() override {
    Log("NextLightPass");
    // True means no further pass. From 0 the first call gives -1 and ends at once; from 2 the
    // answers are false, false, true. The counter is used up, so set it again for each frame.
    return --extraLightPasses < 0;
  }

  std::vector<std::string> frame;
  bool backingStore = false;
  bool canRedisplay = true;
  int extraLightPasses = 0;
  bool hasAccumulation = true;
  bool accumulating = false;
  bool presentingEachPass = false;
  std::vector<float> weights;
  std::vector<Engine3D::TriD_CameraRecord> cameras;  // every camera set, in order
  Engine3D::Fcolor clear;

 private:
  void Log(const char* what) { frame.emplace_back(what); }
};
