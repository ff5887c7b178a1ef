//Maya ASCII 3.0 scene
//Name: main.ma
//Last modified:
requires maya "3.0";
currentUnit -l centimeter -a degree -t ntsc;

createNode transform -n "MainCam";
createNode camera -n "MainCamShape" -p "MainCam";
	setAttr -k off ".v";
	setAttr ".rnd" yes;
	setAttr ".ow" 10.0;
	setAttr ".ncp" 0.01;
	setAttr ".dof" no;
	setAttr ".s" no;
	setAttr ".eo" 1.0;
	setAttr ".ff" 0;
	setAttr ".cap" -type "double2" 0.0 0.0;
	setAttr ".col" -type "float3" 0.0 0.0 0.0 ;
	setAttr ".imn" -type "string" "MainCam";
	setAttr ".den" -type "string" "MainCam_Depth";
	setAttr ".man" -type "string" "MainCam_Mask";

createNode animCurveTL -n "MainCam_TranslateX";
	setAttr ".tan" 9;
	setAttr ".wgt" no;
	setAttr -s 3 ".ktv[0:2]" 0 1.5 1 1.5 2 1.5;

createNode animCurveTL -n "MainCam_TranslateY";
	setAttr ".tan" 9;
	setAttr ".wgt" no;
	setAttr -s 3 ".ktv[0:2]" 0 2.0 1 2.0 2 2.0;

createNode animCurveTL -n "MainCam_TranslateZ";
	setAttr ".tan" 9;
	setAttr ".wgt" no;
	setAttr -s 3 ".ktv[0:2]" 0 0.0 1 0.0 2 0.0;

createNode animCurveTA -n "MainCam_RotateX";
	setAttr ".tan" 9;
	setAttr ".wgt" no;
	setAttr -s 3 ".ktv[0:2]" 0 -53.13 1 -53.13 2 -53.13;

createNode animCurveTA -n "MainCam_RotateY";
	setAttr ".tan" 9;
	setAttr ".wgt" no;
	setAttr -s 3 ".ktv[0:2]" 0 89.96 1 89.96 2 89.96;

createNode animCurveTA -n "MainCam_RotateZ";
	setAttr ".tan" 9;
	setAttr ".wgt" no;
	setAttr -s 3 ".ktv[0:2]" 0 0.0 1 0.0 2 0.0;

createNode animCurveTU -n "MainCamShape_FocalLength";
	setAttr ".tan" 9;
	setAttr ".wgt" no;
	setAttr -s 3 ".ktv[0:2]" 0 48.0 1 48.0 2 48.0;

createNode animCurveTU -n "MainCamShape_FStop";
	setAttr ".tan" 9;
	setAttr ".wgt" no;
	setAttr -s 3 ".ktv[0:2]" 0 1.0 1 1.0 2 1.0;

createNode animCurveTU -n "MainCamShape_FocusDistance";
	setAttr ".tan" 9;
	setAttr ".wgt" no;
	setAttr -s 3 ".ktv[0:2]" 0 100.0 1 100.0 2 100.0;

createNode animCurveTU -n "MainCamShape_ShutterAngle";
	setAttr ".tan" 9;
	setAttr ".wgt" no;
	setAttr -s 3 ".ktv[0:2]" 0 180.0 1 180.0 2 180.0;

select -ne :time1;
	setAttr ".o" 1;
select -ne :defaultResolution;
	setAttr ".w" 640;
	setAttr ".h" 480;
	setAttr ".pa" 1.0;
	setAttr ".al" yes;
	setAttr ".dar" 1.33;
	setAttr ".ldar" yes;

connectAttr "MainCam_TranslateX.o""MainCam.tx";
connectAttr "MainCam_TranslateY.o""MainCam.ty";
connectAttr "MainCam_TranslateZ.o""MainCam.tz";
connectAttr "MainCam_RotateX.o""MainCam.rx";
connectAttr "MainCam_RotateY.o""MainCam.ry";
connectAttr "MainCam_RotateZ.o""MainCam.rz";

connectAttr "MainCamShape_FocalLength.o""MainCamShape.fl";
connectAttr "MainCamShape_FStop.o""MainCamShape.fs";
connectAttr "MainCamShape_FocusDistance.o""MainCamShape.fd";
connectAttr "MainCamShape_ShutterAngle.o""MainCamShape.sa";

createNode script -n "sceneConfigurationScriptNode";
	setAttr ".b" -type "string" "playbackOptions -min 0.0 -max 3 -ast 0.0 -aet 3";
	setAttr ".st" 6;
//End of main.ma
